/*
 * Checks the rules that turn posture values into what the tray shows: the ring's fill and rim, the
 * nod factor, whether a drawn head can be kept, the text chip and the badge. Most tests walk a
 * table of inputs and expected results and name the failing row in the message. The looks that
 * statusLook gives are also fed to statusValueChip, whose angle text takes its ink from the rim.
 * No run loop, bundle or picture is needed here.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/statusitem/StatusBadgeMode.h"
#include "app/statusitem/StatusHeadRenderer.h"
#include "app/statusitem/StatusLook.h"
#include "app/statusitem/StatusValueChip.h"

namespace nulva {
namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

using R = StatusHeadRenderer;

// The fill is drop / (2 × threshold), held between 0 and 1 and rounded to fiftieths. For a drop of
// 25 against 50 that is 0.25, or 12.5 steps, which becomes 13 steps and so 0.26. The rim must be
// the tint of that rounded fill, not of the raw ratio.
TEST(StatusLook, PerStateAndDrop)
{
    struct Case {
        PostureState state;
        std::optional<double> drop;
        double threshold;
        StatusHeadLook expected;
    };
    const Case cases[] = {
        // Half full at the threshold, full at twice it, never more.
        {PostureState::upright, 15, 15, {0.5, R::tint(0.5), false, false}},
        {PostureState::slouching, 30, 15, {1, R::red(), false, false}},
        {PostureState::slouching, 90, 15, {1, R::red(), false, false}},
        // 0.2° against 15° is a ratio of 0.0067: under half a step of 1/50.
        {PostureState::drifting, 0.2, 15, {0, R::green(), false, false}},
        // 12.5 steps: halves go away from zero.
        {PostureState::drifting, 25, 50, {0.26, R::tint(0.26), false, false}},
        {PostureState::drifting, 6, 15, {0.2, R::tint(0.2), false, false}},
        // A threshold under one degree counts as one.
        {PostureState::slouching, 1, 0.5, {0.5, R::tint(0.5), false, false}},
        {PostureState::slouching, 1, 0, {0.5, R::tint(0.5), false, false}},
        {PostureState::slouching, 1, notANumber, {0.5, R::tint(0.5), false, false}},
        // Nothing, a backward drop or a broken one: an empty ring.
        {PostureState::upright, std::nullopt, 15, {0, R::green(), false, false}},
        {PostureState::upright, -8, 15, {0, R::green(), false, false}},
        {PostureState::slouching, notANumber, 15, {0, R::green(), false, false}},
        {PostureState::slouching, infinite, 15, {0, R::green(), false, false}},
        // Other states ignore the drop.
        {PostureState::learning, 20, 15, {0, R::green(), false, false}},
        {PostureState::exercising, 20, 15, {0, R::green(), false, false}},
        {PostureState::needsPermission, 20, 15, {0, R::greyRim(), true, true}},
        {PostureState::notConnected, std::nullopt, 15, {0, R::greyRim(), true, true}},
        {PostureState::unsupportedHeadphones, 20, 15, {0, R::greyRim(), true, true}},
        {PostureState::away, 20, 15, {0, R::greyRim(), true, false}},
        {PostureState::paused, 20, 15, {0, R::greyRim(), true, false}},
    };
    for (const Case& c : cases) {
        const StatusHeadLook look = statusLook(c.state, c.drop, c.threshold);
        // In the messages -1 stands for no drop.
        EXPECT_NEAR(look.fill, c.expected.fill, 1e-12) << toString(c.state) << " drop " << c.drop.value_or(-1);
        EXPECT_EQ(look.rim, c.expected.rim) << toString(c.state) << " drop " << c.drop.value_or(-1);
        EXPECT_EQ(look.faded, c.expected.faded) << toString(c.state);
        EXPECT_EQ(look.faint, c.expected.faint) << toString(c.state);
    }
}

TEST(StatusLook, FillComesInFiftieths)
{
    // The steps of 0.37 fall between fiftieths: the first, 0.37 / 34, is 0.54 of a step and must
    // come out as 0.02. The range runs past 34, twice the threshold, so the full ring is covered
    // as well.
    for (double drop = 0; drop <= 40; drop += 0.37) {
        const double fill = statusLook(PostureState::drifting, drop, 17).fill;
        // A fiftieth such as 0.02 has no exact binary form, so the product is only compared
        // closely.
        EXPECT_NEAR(fill * 50, std::round(fill * 50), 1e-9) << drop;
    }
}

// The factor falls from 1 to 0 at 0.7 and is back at 1 by 1.4, passing one half midway on both
// sides.
TEST(StatusLook, LiftFactorNodsOnce)
{
    EXPECT_DOUBLE_EQ(liftFactor(0), 1);
    EXPECT_NEAR(liftFactor(0.35), 0.5, 1e-12);
    EXPECT_NEAR(liftFactor(0.7), 0, 1e-12);
    EXPECT_NEAR(liftFactor(1.05), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(liftFactor(1.4), 1);
    // Outside the nod, before it, long after it or at a time that is not a number, the factor
    // rests at 1. NaN fails every ordered comparison, so a plain range check would not catch it.
    EXPECT_DOUBLE_EQ(liftFactor(60), 1);
    EXPECT_DOUBLE_EQ(liftFactor(-1), 1);
    EXPECT_DOUBLE_EQ(liftFactor(notANumber), 1);
}

// Each value has its own limit: the second row moves all five at once, by 0.99 or 0.009, and still
// fits. A move of exactly one degree, -10 to -11, does not.
TEST(StatusLook, HeadStillFitsBelowOneDegreeAndOneHundredthWithTheSameFading)
{
    const HeadPose drawn{-10, 2, 5, 0.2, 0.1, std::nullopt};
    struct Case {
        HeadPose pose;
        bool fits;
    };
    // The hundredth limits are tested with 0.0101 rather than 0.01, because 0.21 - 0.2 is not
    // exactly 0.01 in floating point.
    const Case cases[] = {
        {drawn, true},
        {{-10.99, 2.99, 4.01, 0.209, 0.091, std::nullopt}, true},
        {{-11, 2, 5, 0.2, 0.1, std::nullopt}, false},
        {{-10, 3, 5, 0.2, 0.1, std::nullopt}, false},
        {{-10, 2, 4, 0.2, 0.1, std::nullopt}, false},
        {{-10, 2, 5, 0.2101, 0.1, std::nullopt}, false},
        {{-10, 2, 5, 0.2, 0.0899, std::nullopt}, false},
    };
    for (const Case& c : cases) {
        // Faded or not makes no difference as long as both sides agree.
        for (const bool faded : {false, true})
            EXPECT_EQ(headStillFits(drawn, faded, c.pose, faded), c.fits)
                << c.pose.pitch << " " << c.pose.roll << " " << c.pose.yaw << " " << c.pose.tuck << " "
                << c.pose.shoulderLift;
    }
    // The fading greys the head; the ring is drawn around it.
    EXPECT_FALSE(headStillFits(drawn, false, drawn, true));
    EXPECT_FALSE(headStillFits(drawn, true, drawn, false));
}

// Makes a day with the given totals, filling each minute with upright first, then drifting, then
// slouching. dayWith(90, 0, 30) gives minute 600 with 60 upright and minute 601 with 30 upright
// and 30 slouching. Three zeros give a day without minutes.
DayLog dayWith(std::int64_t upright, std::int64_t drifting, std::int64_t slouching)
{
    DayLog day = DayLog::empty("2026-12-12");
    // Spread over minutes the way the engine counts them, at most 60 a minute.
    int minute = 600;
    while (upright + drifting + slouching > 0) {
        MinuteBucket bucket;
        // The type is spelled out because std::min cannot deduce one from an int64 and the int 60.
        bucket.upright = std::min<std::int64_t>(upright, 60);
        upright -= bucket.upright;
        bucket.drifting = std::min<std::int64_t>(drifting, 60 - bucket.upright);
        drifting -= bucket.drifting;
        bucket.slouching = std::min<std::int64_t>(slouching, 60 - bucket.upright - bucket.drifting);
        slouching -= bucket.slouching;
        day.minutes[std::to_string(minute++)] = bucket;
    }
    return day;
}

// The angle is rounded to whole degrees with halves up, so 12.5 reads 13°, and a backward drop
// reads 0°. The score needs at least 60 counted seconds. Slouching earns nothing, 90 of 120 being
// 75%, while drifting counts like upright: 30 + 15 of 60 is 75% too.
TEST(StatusValueChip, PerSettingAndState)
{
    // 20 against 15 is 33.3 steps, so this look has a fill of 0.66 and the matching tint as its
    // rim.
    const StatusHeadLook tracking = statusLook(PostureState::slouching, 20, 15);
    const StatusHeadLook paused = statusLook(PostureState::paused, 20, 15);
    const DayLog empty = DayLog::empty("2026-12-12");
    struct Case {
        const char* name;
        StatusItemText text;
        PostureState state;
        std::optional<double> drop;
        StatusHeadLook look;
        DayLog today;
        std::optional<StatusValueChip> expected;
    };
    // The first row has both a usable drop and a full minute, so only the setting can keep its
    // chip away. The learning row gets the tracking look on purpose: the state decides, not the
    // look.
    const Case cases[] = {
        {"none", StatusItemText::none, PostureState::slouching, 20, tracking, dayWith(60, 0, 0), std::nullopt},
        {"angle", StatusItemText::angle, PostureState::slouching, 20.4, tracking, empty,
         StatusValueChip{"20°", "88°", tracking.rim}},
        {"angle half up", StatusItemText::angle, PostureState::drifting, 12.5, tracking, empty,
         StatusValueChip{"13°", "88°", tracking.rim}},
        {"angle backward", StatusItemText::angle, PostureState::upright, -4, tracking, empty,
         StatusValueChip{"0°", "88°", tracking.rim}},
        {"angle unknown drop", StatusItemText::angle, PostureState::upright, std::nullopt, tracking, empty,
         std::nullopt},
        {"angle broken drop", StatusItemText::angle, PostureState::upright, notANumber, tracking, empty, std::nullopt},
        {"angle not tracking", StatusItemText::angle, PostureState::paused, 20, paused, empty, std::nullopt},
        {"angle learning", StatusItemText::angle, PostureState::learning, 20, tracking, empty, std::nullopt},
        {"score 59 s", StatusItemText::score, PostureState::upright, 3, tracking, dayWith(40, 10, 9), std::nullopt},
        {"score 60 s", StatusItemText::score, PostureState::upright, 3, tracking, dayWith(30, 15, 15),
         StatusValueChip{"75%", "100%", StatusValueChip::darkInk()}},
        // The score does not depend on tracking now.
        {"score paused", StatusItemText::score, PostureState::paused, std::nullopt, paused, dayWith(90, 0, 30),
         StatusValueChip{"75%", "100%", StatusValueChip::darkInk()}},
    };
    for (const Case& c : cases) {
        const auto chip = statusValueChip(c.text, c.state, c.drop, c.look, c.today);
        // Stops at a mismatch, so the expected chip is not read below when there is none.
        ASSERT_EQ(chip.has_value(), c.expected.has_value()) << c.name;
        if (chip) {
            EXPECT_EQ(chip->text, c.expected->text) << c.name;
            EXPECT_EQ(chip->widest, c.expected->widest) << c.name;
            EXPECT_EQ(chip->ink, c.expected->ink) << c.name;
        }
    }
    // The score rows compare darkInk with itself; this fixes the actual colour.
    EXPECT_EQ(StatusValueChip::darkInk(), platform::Color::fromSrgb8(31, 42, 38));
}

// A finite progress wins over due, and 0 already counts as running. A progress that is not finite
// is treated as none, leaving due to choose between the due badge and hidden.
TEST(StatusBadgeMode, FromProgressAndDue)
{
    using M = StatusBadgeMode;
    struct Case {
        std::optional<double> progress;
        bool due;
        M expected;
    };
    const Case cases[] = {
        {std::nullopt, false, M::hidden()},
        {std::nullopt, true, M::due()},
        // A running exercise shows its pie, due or not.
        {0.4, true, M::progressOf(0.4)},
        {0, false, M::progressOf(0)},
        {notANumber, true, M::due()},
        {infinite, false, M::hidden()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::forState(c.progress, c.due), c.expected) << c.progress.value_or(-1) << " " << c.due;
    // Two pies are equal only with the same progress, while the due badge ignores the number
    // stored with it.
    EXPECT_NE(M::progressOf(0.4), M::progressOf(0.5));
    // The inner parentheses keep the macro from splitting its argument at the comma in the braces.
    EXPECT_EQ((M{M::Kind::due, 0.3}), M::due());
}

} // namespace
} // namespace nulva
