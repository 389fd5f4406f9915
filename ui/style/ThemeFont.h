#pragma once

namespace nulva {

// The type faces of the theme, by role; the Qt side maps each to its font.
enum class ThemeFont {
    display,
    title,
    headline,
    number,
    body,
    callout,
    label,
    caption,
    captionStrong,
    micro,
};

} // namespace nulva
