/*
 * Works out how a button looks from its style, state and size, and keeps nothing between calls.
 * ButtonLook::of starts from the defaults, or from the frame that textButton gives the three text
 * styles, and sets only what differs. The result merely describes the look, including which
 * changes are to be animated.
 */
#include "ui/style/ButtonLook.h"

namespace nulva {

namespace {

constexpr double pressedOpacity = 0.85;
constexpr double pressedIconScale = 0.92;
constexpr double pressedCardScale = 0.985;

// The pill-shaped text buttons share their frame.
ButtonLook textButton(bool fullWidth)
{
    ButtonLook look;
    look.minimumHeight = ButtonLook::controlHeight;
    look.fillsWidth = fullWidth;
    look.cornerRadius = ButtonLook::controlCornerRadius;
    return look;
}

} // namespace

ButtonLook ButtonLook::of(ButtonStyle style, ButtonState state, bool fullWidth, double side)
{
    // A disabled button shows neither hover nor press, wherever the pointer is.
    const bool hovered = state.hovering && state.enabled;
    const bool pressed = state.pressed && state.enabled;
    ButtonLook look;
    switch (style) {
    case ButtonStyle::primary:
        // Replaces the whole look, so it has to come before the other fields are set.
        look = textButton(fullWidth);
        look.font = ThemeFont::label;
        look.horizontalPadding = 12;
        look.verticalPadding = 4;
        // When disabled, the green gives way to the fill that a resting secondary button has.
        look.fill = state.enabled ? ThemeColor::green : ThemeColor::track;
        look.fillBrightness = hovered ? 0.05 : 0.0;
        look.text = state.enabled ? ThemeColor::onGreen : ThemeColor::tertiaryText;
        look.opacity = pressed ? pressedOpacity : 1.0;
        look.animatesHover = true;
        look.animatesPress = true;
        break;
    case ButtonStyle::secondary:
        look = textButton(fullWidth);
        look.horizontalPadding = 12;
        look.verticalPadding = 4;
        look.fill = hovered ? ThemeColor::surfaceRaised : ThemeColor::track;
        look.border = hovered ? ThemeColor::borderStrong : ThemeColor::border;
        look.text = state.enabled ? ThemeColor::primaryText : ThemeColor::tertiaryText;
        look.opacity = pressed ? pressedOpacity : 1.0;
        look.animatesHover = true;
        look.animatesPress = true;
        break;
    case ButtonStyle::tertiary:
        look = textButton(fullWidth);
        look.horizontalPadding = 8;
        // The fill is set only under the pointer; at rest it keeps its default.
        if (hovered) {
            look.fill = ThemeColor::accent;
            look.fillOpacity = 0.1;
        }
        look.text = state.enabled ? ThemeColor::accent : ThemeColor::tertiaryText;
        look.opacity = pressed ? pressedOpacity : 1.0;
        look.animatesHover = true;
        break;
    case ButtonStyle::icon:
        // Only this style reads side.
        look.side = side;
        look.minimumHeight = side;
        look.circle = true;
        if (hovered)
            look.fill = ThemeColor::surfaceRaised;
        // A disabled icon gets a fixed text colour and leaves ink at its default; an enabled one
        // is coloured through ink.
        if (!state.enabled) {
            look.text = ThemeColor::tertiaryText;
        } else {
            look.ink = hovered ? ButtonInk::hoverTint : ButtonInk::tint;
        }
        look.scale = pressed ? pressedIconScale : 1.0;
        look.animatesHover = true;
        break;
    case ButtonStyle::pressable:
        look.ink = ButtonInk::content;
        look.scale = pressed ? pressedCardScale : 1.0;
        look.animatesPress = true;
        // Returns early, so this style leaves handCursor at its default even while hovered.
        return look;
    }
    look.handCursor = hovered;
    return look;
}

} // namespace nulva
