#pragma once

#include <optional>

#include "ui/style/ThemeFont.h"
#include "ui/style/ThemeColor.h"

namespace nulva {

// The five push-button styles of the interface.
enum class ButtonStyle {
    // The one emphasised action of a card or step: a green filled pill.
    primary,
    // Ordinary actions: grey filled, outlined.
    secondary,
    // Low-emphasis, text-like actions: green text, a faint fill only while hovered.
    tertiary,
    // Round icon-only buttons.
    icon,
    // Large tappable cards: the content's own look, only a press feedback.
    pressable,
};

// What the pointer and the program do to a button.
struct ButtonState {
    bool enabled = true;
    bool hovering = false;
    bool pressed = false;

    bool operator==(const ButtonState&) const = default;
};

// Where the label's colour comes from.
enum class ButtonInk {
    // The content keeps its own colours (pressable).
    content,
    // ButtonLook::text.
    role,
    // The icon button's colours, given by its caller.
    tint,
    hoverTint,
};

// How a button of a style draws in a state: one table for every button, so that they all
// look and react alike. A disabled button shows no hover and no press; "hovered" below is
// hovering and enabled.
struct ButtonLook {
    // Fill of the shape; none is clear.
    std::optional<ThemeColor> fill;
    // The hovered tertiary fill: accent at 0.1.
    double fillOpacity = 1.0;
    // Added to the fill's brightness (the hovered primary: +0.05).
    double fillBrightness = 0.0;
    // A 1-point line inside the shape's edge; none for no border.
    std::optional<ThemeColor> border;
    ButtonInk ink = ButtonInk::role;
    ThemeColor text = ThemeColor::primaryText;
    ThemeFont font = ThemeFont::body;
    double horizontalPadding = 0;
    double verticalPadding = 0;
    // At least this high; the icon button is exactly side × side.
    double minimumHeight = 0;
    std::optional<double> side;
    // As wide as offered instead of the label's own width.
    bool fillsWidth = false;
    // A circle instead of a rounded rectangle of cornerRadius.
    bool circle = false;
    double cornerRadius = 0;
    // Of the whole button, fill, border and label together.
    double opacity = 1.0;
    // About the centre.
    double scale = 1.0;
    bool handCursor = false;
    // Whether hover and press changes ease (0.12 s) or take hold at once.
    bool animatesHover = false;
    bool animatesPress = false;

    bool operator==(const ButtonLook&) const = default;

    static constexpr double controlHeight = 32;
    static constexpr double controlCornerRadius = 7;

    // side is the icon button's edge; fullWidth applies to primary, secondary and tertiary.
    static ButtonLook of(ButtonStyle style, ButtonState state, bool fullWidth = false, double side = 0);
};

} // namespace nulva
