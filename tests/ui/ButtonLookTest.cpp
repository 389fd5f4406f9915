/*
 * Checks the look that ButtonLook::of derives from a style and a state, without drawing a button.
 * The first test runs a table of style and state pairs and compares colours, opacity, scale and
 * cursor. The second checks that fonts, paddings and shape hold still while state and width vary,
 * and which changes are animated. Both draw on the same named states, so a change to one of those
 * constants shifts the meaning of rows in both tests.
 */
#include <optional>

#include <gtest/gtest.h>

#include "ui/style/ButtonLook.h"

namespace nulva {
namespace {

// The flags stand for enabled, hovered and pressed, in that order.
constexpr ButtonState rest{true, false, false};
constexpr ButtonState hover{true, true, false};
// A press comes with the hover flag set, so pressed rows keep the hover fill and border and add
// their own change.
constexpr ButtonState press{true, true, true};
constexpr ButtonState disabled{false, false, false};
// Hovered and pressed are set although the button is disabled: the rows using it expect neither to
// show, neither as a hover fill nor as a hand cursor or a shrink.
constexpr ButtonState disabledUnderPointer{false, true, true};

// The colours of each style in each state: what fills, outlines and inks the button.
TEST(ButtonLookTest, ColoursByStyleAndState)
{
    using C = ThemeColor;
    // An empty optional in the table means that nothing is filled or outlined.
    const std::optional<C> clear;
    const struct {
        const char* name;
        ButtonStyle style;
        ButtonState state;
        std::optional<C> fill;
        // Brightness is a separate column because a hovered primary button keeps its green fill
        // and is lightened by 0.05, while the other styles change the fill colour or its opacity.
        double fillOpacity, fillBrightness;
        std::optional<C> border;
        ButtonInk ink;
        C text;
        double opacity, scale;
        bool hand;
    } rows[] = {
        {"primary at rest", ButtonStyle::primary, rest, C::green, 1, 0, clear, ButtonInk::role, C::onGreen, 1, 1, false},
        {"primary hovered", ButtonStyle::primary, hover, C::green, 1, 0.05, clear, ButtonInk::role, C::onGreen, 1, 1, true},
        {"primary pressed", ButtonStyle::primary, press, C::green, 1, 0.05, clear, ButtonInk::role, C::onGreen, 0.85, 1, true},
        {"primary disabled", ButtonStyle::primary, disabled, C::track, 1, 0, clear, ButtonInk::role, C::tertiaryText, 1, 1, false},
        {"primary disabled under the pointer", ButtonStyle::primary, disabledUnderPointer, C::track, 1, 0, clear, ButtonInk::role, C::tertiaryText, 1, 1, false},
        {"secondary at rest", ButtonStyle::secondary, rest, C::track, 1, 0, C::border, ButtonInk::role, C::primaryText, 1, 1, false},
        {"secondary hovered", ButtonStyle::secondary, hover, C::surfaceRaised, 1, 0, C::borderStrong, ButtonInk::role, C::primaryText, 1, 1, true},
        {"secondary pressed", ButtonStyle::secondary, press, C::surfaceRaised, 1, 0, C::borderStrong, ButtonInk::role, C::primaryText, 0.85, 1, true},
        {"secondary disabled under the pointer", ButtonStyle::secondary, disabledUnderPointer, C::track, 1, 0, C::border, ButtonInk::role, C::tertiaryText, 1, 1, false},
        {"tertiary at rest", ButtonStyle::tertiary, rest, clear, 1, 0, clear, ButtonInk::role, C::accent, 1, 1, false},
        {"tertiary hovered", ButtonStyle::tertiary, hover, C::accent, 0.1, 0, clear, ButtonInk::role, C::accent, 1, 1, true},
        {"tertiary pressed", ButtonStyle::tertiary, press, C::accent, 0.1, 0, clear, ButtonInk::role, C::accent, 0.85, 1, true},
        {"tertiary disabled under the pointer", ButtonStyle::tertiary, disabledUnderPointer, clear, 1, 0, clear, ButtonInk::role, C::tertiaryText, 1, 1, false},
        {"icon at rest", ButtonStyle::icon, rest, clear, 1, 0, clear, ButtonInk::tint, C::primaryText, 1, 1, false},
        {"icon hovered", ButtonStyle::icon, hover, C::surfaceRaised, 1, 0, clear, ButtonInk::hoverTint, C::primaryText, 1, 1, true},
        {"icon pressed", ButtonStyle::icon, press, C::surfaceRaised, 1, 0, clear, ButtonInk::hoverTint, C::primaryText, 1, 0.92, true},
        {"icon disabled under the pointer", ButtonStyle::icon, disabledUnderPointer, clear, 1, 0, clear, ButtonInk::role, C::tertiaryText, 1, 1, false},
        {"pressable at rest", ButtonStyle::pressable, hover, clear, 1, 0, clear, ButtonInk::content, C::primaryText, 1, 1, false},
        {"pressable pressed", ButtonStyle::pressable, press, clear, 1, 0, clear, ButtonInk::content, C::primaryText, 1, 0.985, false},
        {"pressable disabled", ButtonStyle::pressable, disabledUnderPointer, clear, 1, 0, clear, ButtonInk::content, C::primaryText, 1, 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The same width flag and side for every row, so differences between rows come from style
        // and state alone.
        const ButtonLook look = ButtonLook::of(row.style, row.state, false, 28);
        EXPECT_EQ(look.fill, row.fill);
        EXPECT_DOUBLE_EQ(look.fillOpacity, row.fillOpacity);
        EXPECT_DOUBLE_EQ(look.fillBrightness, row.fillBrightness);
        EXPECT_EQ(look.border, row.border);
        EXPECT_EQ(look.ink, row.ink);
        // With the other inks the text column is only a filler in the table, so it is not
        // compared.
        if (row.ink == ButtonInk::role) {
            EXPECT_EQ(look.text, row.text);
        }
        EXPECT_DOUBLE_EQ(look.opacity, row.opacity);
        // A press shows as opacity 0.85 on the three text styles but as a shrink on the others: an
        // icon button of side 28 goes to 0.92 of it, 25.76, and a pressable to 0.985.
        EXPECT_DOUBLE_EQ(look.scale, row.scale);
        // Expected for enabled, hovered buttons, except the pressable style, which keeps the
        // ordinary cursor even when pressed.
        EXPECT_EQ(look.handCursor, row.hand);
    }
}

// Fonts, paddings, frame and shape do not change with the state.
TEST(ButtonLookTest, MetricsByStyle)
{
    const struct {
        ButtonStyle style;
        ThemeFont font;
        double horizontal, vertical;
        // Tertiary differs from the other two here: its hover fades in, but its press is not
        // animated.
        bool animatesHover, animatesPress;
    } rows[] = {
        {ButtonStyle::primary, ThemeFont::label, 12, 4, true, true},
        {ButtonStyle::secondary, ThemeFont::body, 12, 4, true, true},
        {ButtonStyle::tertiary, ThemeFont::body, 8, 0, true, false},
    };
    for (const auto& row : rows) {
        // Four states and two widths give eight looks per style, 24 in all, each held to the same
        // row.
        for (const ButtonState state : {rest, hover, press, disabled}) {
            for (const bool fullWidth : {false, true}) {
                // No side is passed, and the look must report none.
                const ButtonLook look = ButtonLook::of(row.style, state, fullWidth);
                EXPECT_EQ(look.font, row.font);
                EXPECT_EQ(look.horizontalPadding, row.horizontal);
                EXPECT_EQ(look.verticalPadding, row.vertical);
                EXPECT_EQ(look.minimumHeight, 32);
                EXPECT_EQ(look.fillsWidth, fullWidth);
                EXPECT_FALSE(look.circle);
                EXPECT_EQ(look.cornerRadius, 7);
                EXPECT_EQ(look.side, std::nullopt);
                EXPECT_EQ(look.animatesHover, row.animatesHover);
                EXPECT_EQ(look.animatesPress, row.animatesPress);
            }
        }
    }
    // Full width is asked for on purpose: an icon button must ignore it and stay a circle of the
    // given side, 26.
    const ButtonLook icon = ButtonLook::of(ButtonStyle::icon, hover, true, 26);
    EXPECT_TRUE(icon.circle);
    EXPECT_EQ(icon.side, 26);
    EXPECT_FALSE(icon.fillsWidth);
    EXPECT_EQ(icon.horizontalPadding, 0);
    EXPECT_TRUE(icon.animatesHover);
    EXPECT_FALSE(icon.animatesPress); // the press shrink takes hold at once
    const ButtonLook card = ButtonLook::of(ButtonStyle::pressable, press);
    // Hover changes nothing on this style, as the table above expects for its row with the hover
    // state, so only the press has anything to animate.
    EXPECT_FALSE(card.animatesHover);
    EXPECT_TRUE(card.animatesPress);
}

} // namespace
} // namespace nulva
