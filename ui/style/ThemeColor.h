#pragma once

namespace nulva {

// The colour roles of the theme. Each resolves to a light and a dark value; the last four
// name another role and are the very same colour.
enum class ThemeColor {
    background,
    surface,
    surfaceRaised,
    track,
    inset,
    knob,
    primaryText,
    secondaryText,
    tertiaryText,
    accent,
    green,
    onGreen,
    greenSoft,
    greenStrong,
    greenBorder,
    drifting,
    slouching,
    untracked,
    loadBuilding,
    successText,
    warningText,
    dangerText,
    noticeBackground,
    noticeText,
    noticeBorder,
    hairline,
    border,
    borderStrong,
    // The system red: the screen veil's top edge.
    systemRed,
    upright,
    loadFresh,
    loadTired,
    loadSore,
};

} // namespace nulva
