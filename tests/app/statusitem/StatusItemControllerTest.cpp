/*
 * Drives the status item controller through a StatusItemRig, which stands in for the tray, the
 * popover, the head renderer and the readings and records what reaches them. A test changes a
 * reading or calls the controller, moves the virtual loop on, and then counts renders, ring
 * redraws, pictures, labels and menus. Much of it rests on time: drain() runs the pending turn,
 * while advance() also lets the redraw windows and timers run out. The later parts cover the lift
 * hint, clicks and the quick menu, the reveal, and calls that arrive after stop().
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StatusItemRig.h"
#include "app/Appearance.h"
#include "app/UILanguage.h"
#include "app/statusitem/StatusLook.h"
#include "exercises/ExerciseCoordinator.h"
#include "exercises/ExerciseSession.h"
#include "exercises/HeadMirror.h"
#include "platform/foundation/Log.h"
#include "platform/scene/PngWriter.h"
#include "posture/Calibrator.h"
#include "posture/HistoryStore.h"
#include "posture/PauseController.h"
#include "posture/PostureSettings.h"
#include "ui/style/AccessibilityOptions.h"

namespace nulva {
namespace {

using test::StatusItemRig;
using platform::StatusClick;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Sets the pitch alone and leaves the other components at their defaults, so a test's pose differs
// from the level head in one axis.
HeadPose pitched(double pitch)
{
    HeadPose pose;
    pose.pitch = pitch;
    return pose;
}

// Separators appear as "---", so a single comparison checks the order, the texts and where the
// groups are split. Submenus are not followed.
std::vector<std::string> titles(const std::vector<platform::MenuEntry>& entries)
{
    std::vector<std::string> out;
    for (const auto& entry : entries)
        out.push_back(entry.separator ? "---" : entry.title);
    return out;
}

// Returns the first match at the top level, or null if there is none. The pointer leads into the
// given vector and is good only as long as that vector is left unchanged.
const platform::MenuEntry* titled(const std::vector<platform::MenuEntry>& entries, const std::string& title)
{
    for (const auto& entry : entries) {
        if (entry.title == title)
            return &entry;
    }
    return nullptr;
}

// Sets the shared option for one scope. The option is global, so the destructor has to put the old
// value back or later tests would run without motion too.
class ReduceMotion {
public:
    explicit ReduceMotion(bool on) { AccessibilityOptions::shared().reduceMotion = on; }
    ~ReduceMotion() { AccessibilityOptions::shared().reduceMotion = m_previous; }

private:
    // The initialiser runs before the constructor's body, so this holds the value from before the
    // change.
    bool m_previous = AccessibilityOptions::shared().reduceMotion.value();
};

class StatusItemControllerTest : public ::testing::Test {
protected:
    // Each test starts from a controller that has drawn once and whose windows have run out. The
    // counts are cleared last, so they hold only what the test itself causes, and the first change
    // in a test is drawn without waiting.
    StatusItemControllerTest()
    {
        rig.env().settings().setStatusText(StatusItemText::none);
        settle();
        rig.clearCounts();
    }

    // Past every 66 ms window.
    void settle() { rig.loop.advance(0.2); }
    // Counts full draws of the head only. Redraws of the ring round a kept head are in the
    // renderer's recomposes.
    std::size_t renders() const { return rig.head->renders.size(); }
    // Needs at least one render since the counts were cleared, as back() on an empty list is
    // undefined.
    const test::CountingHeadRenderer::Render& lastRender() const { return rig.head->renders.back(); }
    void setPose(const HeadPose& pose) { rig.env().mirror().pose() = pose; }

    // A new slouch starting now, delivered on the next turn.
    void startSlouch()
    {
        // The start and the drop are set before the state, and only then does the turn run, so the
        // controller sees a complete slouch. The start also identifies the episode for the lift
        // hint, so a new time means a new nod.
        rig.readings->sinceValue = rig.loop.now();
        rig.readings->dropValue = 20;
        rig.readings->stateValue = PostureState::slouching;
        rig.loop.drain();
    }

    StatusItemRig rig;
};

// Redraw economy.

TEST_F(StatusItemControllerTest, StateAndDropRedrawAtMostOncePerIntervalWithTheLatest)
{
    rig.readings->stateValue = PostureState::slouching;
    // 41 changes, 5 ms apart, take the drop from 10 to 30, the last one at 200 ms. With windows of
    // 66 ms, drawing can happen at about 0, 66, 132, 198 and 264 ms, hence at most five rings.
    for (int i = 0; i <= 40; ++i) {
        rig.readings->dropValue = 10.0 + i * 0.5;
        rig.loop.advance(0.005);
    }
    settle();

    // The head stands still: only its ring is drawn again.
    EXPECT_EQ(renders(), 0u);
    const auto& rings = rig.head->recomposes;
    ASSERT_FALSE(rings.empty());
    EXPECT_LE(rings.size(), 5u);
    // The small allowance is for floating-point sums of the 5 ms steps, not for an early redraw.
    for (std::size_t i = 1; i < rings.size(); ++i)
        EXPECT_GE(rings[i].time - rings[i - 1].time, 0.066 - 1e-9) << i;
    // The last ring must show the final drop of 30. A throttle that merely dropped changes inside
    // a window would stop at an older value.
    EXPECT_EQ(rings.back().look, statusLook(PostureState::slouching, 30, rig.env().settings().effectiveThreshold()));
    EXPECT_EQ(rig.item->pictures.size(), rings.size()) << "a new ring is a new picture";
}

TEST_F(StatusItemControllerTest, EngineAndHeadShareOneThrottle)
{
    // Both change every 5 ms, as a moving head's drop and pose do; the head starts 30 ms after
    // the drop, so that windows of their own would interleave.
    rig.readings->stateValue = PostureState::drifting;
    for (int i = 0; i <= 60; ++i) {
        // The last change comes at 300 ms, so one shared throttle draws at about 0, 66, 132, 198,
        // 264 and 330 ms: six times at most. Two separate throttles would roughly double that.
        rig.readings->dropValue = 8.0 + i * 0.3;
        if (i >= 6)
            setPose(pitched(-8.0 - i * 0.3));
        rig.loop.advance(0.005);
    }
    settle();

    // Head draws and ring redraws are recorded in separate lists, so they are merged and sorted
    // before the gaps are measured. Checked apart, each list could keep its distance while the two
    // together did not.
    std::vector<double> times;
    for (const auto& drawn : rig.head->renders)
        times.push_back(drawn.time);
    for (const auto& drawn : rig.head->recomposes)
        times.push_back(drawn.time);
    std::sort(times.begin(), times.end());
    ASSERT_FALSE(times.empty());
    EXPECT_LE(times.size(), 6u);
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 0.066 - 1e-9) << i;
    // The last pose is -8 - 60 * 0.3 = -26, so the final draw used the newest head as well as the
    // newest drop.
    EXPECT_DOUBLE_EQ(lastRender().pose.pitch, -26);
}

TEST_F(StatusItemControllerTest, ARingStepKeepsTheHeadAndAFadingDrawsItAgain)
{
    // Draws the starting picture first, so that the counts below belong to the small step alone.
    setPose(pitched(-5));
    rig.readings->stateValue = PostureState::drifting;
    rig.readings->dropValue = 9;
    settle();
    rig.clearCounts();

    // One step of the ring (1/50), the head within a degree.
    rig.readings->dropValue = 9.4;
    setPose(pitched(-5.5));
    settle();
    EXPECT_EQ(renders(), 0u);
    ASSERT_EQ(rig.head->recomposes.size(), 1u);
    EXPECT_EQ(rig.head->recomposes.back().look,
              statusLook(PostureState::drifting, 9.4, rig.env().settings().effectiveThreshold()));
    EXPECT_EQ(rig.item->pictures.size(), 1u);

    // Paused: the greyed head, not only a grey ring.
    rig.readings->stateValue = PostureState::paused;
    settle();
    ASSERT_EQ(renders(), 1u);
    EXPECT_TRUE(lastRender().look.faded);
    // Still the one from before: the pause drew the whole head and did not add a ring redraw to
    // it.
    EXPECT_EQ(rig.head->recomposes.size(), 1u);
    EXPECT_EQ(rig.item->pictures.size(), 2u);
}

TEST_F(StatusItemControllerTest, MirrorPoseRedrawsAtMostOncePerIntervalWithTheLatest)
{
    // Every step turns the head by 2 degrees, more than the one degree that counts as jitter, so
    // the throttle alone limits the draws. The last pose is -2 * 40 = -80.
    for (int i = 0; i <= 40; ++i) {
        setPose(pitched(-2.0 * i));
        rig.loop.advance(0.005);
    }
    settle();

    ASSERT_FALSE(rig.head->renders.empty());
    EXPECT_LE(renders(), 5u);
    for (std::size_t i = 1; i < renders(); ++i)
        EXPECT_GE(rig.head->renders[i].time - rig.head->renders[i - 1].time, 0.066 - 1e-9) << i;
    EXPECT_DOUBLE_EQ(lastRender().pose.pitch, -80);
    EXPECT_EQ(rig.item->pictures.size(), renders()) << "a new head is a new picture";
}

// Movement is measured from the pose last drawn, not from the one before. The jitter swings
// between -5.9 and -4.1, which is 1.8 degrees from step to step, but never more than 0.9 from the
// drawn -5, so nothing is drawn. At -6.2 the distance is 1.2, and one render follows.
TEST_F(StatusItemControllerTest, JitterUnderOneDegreeRendersNothing)
{
    setPose(pitched(-5));
    settle();
    rig.clearCounts();

    for (int i = 0; i < 50; ++i) {
        HeadPose pose = pitched(i % 2 ? -5.9 : -4.1);
        pose.roll = i % 2 ? 0.9 : -0.9;
        pose.tuck = i % 2 ? 0.009 : 0;
        setPose(pose);
        // 20 ms a step, about a second in all, so many redraw windows pass and the silence cannot
        // be put down to the throttle.
        rig.loop.advance(0.02);
    }
    settle();
    EXPECT_EQ(renders(), 0u);
    EXPECT_TRUE(rig.item->pictures.empty());
    EXPECT_TRUE(rig.item->labels.empty());
    EXPECT_TRUE(rig.item->toolTips.empty());

    setPose(pitched(-6.2));
    settle();
    EXPECT_EQ(renders(), 1u);
}

TEST_F(StatusItemControllerTest, StatusTextChangeForcesOneRenderOnTheNextTurn)
{
    // The fixture has already chosen none, so the value does not change. Setting it still has to
    // bring a full, forced redraw on the next turn.
    rig.env().settings().setStatusText(StatusItemText::none);
    EXPECT_EQ(renders(), 0u) << "not before the next turn";
    rig.loop.drain();
    EXPECT_EQ(renders(), 1u);
    EXPECT_EQ(rig.item->pictures.size(), 1u);
    EXPECT_EQ(rig.item->labels.size(), 1u) << "forced: written though unchanged";
    EXPECT_EQ(rig.item->toolTips.size(), 1u);
    // Lets the window run out to show that the forced draw leaves no second one waiting.
    settle();
    EXPECT_EQ(renders(), 1u);
}

TEST_F(StatusItemControllerTest, LanguageChangeForcesOneRenderOnTheNextTurn)
{
    // The notice alone is enough; no text has changed. The picture is redrawn once on the next
    // turn, as after a change of the status text.
    platform::NotificationCenter::defaultCenter().post(languageChangedNotification);
    EXPECT_EQ(renders(), 0u);
    rig.loop.drain();
    EXPECT_EQ(renders(), 1u);
    settle();
    EXPECT_EQ(renders(), 1u);
}

TEST_F(StatusItemControllerTest, TodayIsCoalescedToFiveSeconds)
{
    rig.env().settings().setStatusText(StatusItemText::score);
    // Six seconds runs past the five-second window that the new setting may have opened, so the
    // first minute added below is drawn at once.
    rig.loop.advance(6);
    rig.clearCounts();
    // Writes one minute's bucket into today's log, keyed by the minute as text. A repeated minute
    // would replace its bucket, so the calls use 600 to 604.
    auto addMinute = [this](int minute, std::int64_t upright, std::int64_t slouching) {
        rig.env().history().modifyToday([&](DayLog& day) {
            MinuteBucket bucket;
            bucket.upright = upright;
            bucket.slouching = slouching;
            day.minutes[std::to_string(minute)] = bucket;
        });
    };

    // One upright minute is 60 / 60 = 100 percent.
    addMinute(600, 60, 0);
    rig.loop.drain();
    ASSERT_EQ(rig.item->pictures.size(), 1u);
    EXPECT_EQ(rig.controller().drawnValue()->text, "100%");
    EXPECT_EQ(rig.controller().drawnTooltip(), "Sitting upright\nToday's score: 100%");
    // Four slouching minutes follow, one a second. They are held back until five seconds after the
    // first picture: 4.9 s shows nothing new, and 5.1 s shows one picture.
    for (int i = 1; i <= 4; ++i) {
        rig.loop.advance(1);
        addMinute(600 + i, 0, 60);
    }
    rig.loop.advance(0.9);
    EXPECT_EQ(rig.item->pictures.size(), 1u);
    rig.loop.advance(0.2);
    EXPECT_EQ(rig.item->pictures.size(), 2u);
    // 60 upright seconds out of 60 + 4 * 60 = 300 give 20 percent, so the single picture includes
    // all four minutes.
    EXPECT_EQ(rig.controller().drawnValue()->text, "20%");
}

TEST_F(StatusItemControllerTest, FacingTurnsTheCameraAndForcesARender)
{
    rig.turn.setFacing(0.5);
    rig.loop.drain();
    EXPECT_EQ(rig.head->facings, (std::vector<double>{0.5}));
    EXPECT_EQ(renders(), 1u);

    settle();
    // The same angle again needs no new picture, and NaN must not reach the camera.
    rig.turn.setFacing(0.5);
    rig.turn.setFacing(nan);
    settle();
    EXPECT_EQ(rig.head->facings.size(), 1u) << "duplicates and broken angles dropped";

    // Nine angles without any time passing: the first goes through, the ones between are dropped,
    // and the last is delivered when the window ends. The camera thus ends at 0.9 after two turns
    // instead of nine.
    for (int i = 1; i <= 9; ++i)
        rig.turn.setFacing(i / 10.0);
    settle();
    EXPECT_EQ(rig.head->facings, (std::vector<double>{0.5, 0.1, 0.9}));
}

TEST_F(StatusItemControllerTest, LabelAndTooltipAreWrittenOnlyWhenChangedUnlessForced)
{
    rig.readings->stateValue = PostureState::drifting;
    // 7.5 rounds up to the 8 degrees in both texts.
    rig.readings->dropValue = 7.5;
    settle();
    EXPECT_EQ(rig.item->labels, (std::vector<std::string>{"Nulva: Drifting 8°"}));
    EXPECT_EQ(rig.item->toolTips, (std::vector<std::string>{"Drifting 8°"}));

    // Nothing has changed since the last picture, so an ordinary refresh must write neither texts
    // nor picture. The forced one below writes all three again, as is needed when the tray may
    // have lost them.
    rig.controller().refresh(false);
    EXPECT_EQ(rig.item->labels.size(), 1u);
    EXPECT_EQ(rig.item->toolTips.size(), 1u);
    EXPECT_EQ(rig.item->pictures.size(), 1u);

    rig.controller().refresh(true);
    EXPECT_EQ(rig.item->labels.size(), 2u);
    EXPECT_EQ(rig.item->toolTips.size(), 2u);
    EXPECT_EQ(rig.item->pictures.size(), 2u);
}

TEST_F(StatusItemControllerTest, LabelAndTooltipTexts)
{
    // One row of readings with the label and tooltip they must give. The label carries the break's
    // state, while the tooltip carries the slouch's duration; the weight is in both, but only
    // while slouching.
    struct Case {
        const char* name;
        PostureState state;
        std::optional<double> drop;
        // Seconds before now.
        std::optional<double> slouchingFor;
        // A finite progress takes the place of the due notice. NaN and infinity count as no
        // progress, so the due notice returns if a break is due.
        std::optional<double> progress;
        bool due;
        // Shown in whole kilograms, so 4.5 reads as "about 5 kg". NaN leaves the weight out of
        // both texts.
        std::optional<double> weight;
        std::string label;
        std::string tooltip;
    };
    const Case cases[] = {
        {"upright", PostureState::upright, 3, std::nullopt, std::nullopt, false, std::nullopt,
         "Nulva: Sitting upright", "Sitting upright"},
        {"slouching with weight", PostureState::slouching, 20, 150, std::nullopt, false, 4.5,
         "Nulva: Slouching. Your neck carries about 5 kg", "Slouching for 2 min\nYour neck carries about 5 kg"},
        {"slouching briefly", PostureState::slouching, 20, 30, std::nullopt, false, std::nullopt, "Nulva: Slouching",
         "Slouching"},
        {"broken weight", PostureState::slouching, 20, 150, std::nullopt, false, nan, "Nulva: Slouching",
         "Slouching for 2 min"},
        {"weight only while slouching", PostureState::drifting, 7, std::nullopt, std::nullopt, false, 4,
         "Nulva: Drifting 7°", "Drifting 7°"},
        {"due", PostureState::upright, 3, std::nullopt, std::nullopt, true, std::nullopt,
         "Nulva: Sitting upright. Neck break due", "Sitting upright"},
        {"progress wins over due", PostureState::exercising, std::nullopt, std::nullopt, 0.4, true, std::nullopt,
         "Nulva: Exercising. Neck break 40% done", "Exercising"},
        {"broken progress", PostureState::exercising, std::nullopt, std::nullopt, nan, true, std::nullopt,
         "Nulva: Exercising. Neck break due", "Exercising"},
        {"infinite progress", PostureState::exercising, std::nullopt, std::nullopt, infinity, false, std::nullopt,
         "Nulva: Exercising", "Exercising"},
        {"broken drop", PostureState::drifting, nan, std::nullopt, std::nullopt, false, std::nullopt,
         "Nulva: Drifting 0°", "Drifting 0°"},
    };
    for (const Case& c : cases) {
        // The duration is given in whole minutes and only from the first full one: 150 s reads
        // "for 2 min", and 30 s adds nothing. Rows without a slouch clear the start, so none is
        // carried over from the row before.
        rig.readings->sinceValue = c.slouchingFor ? std::optional(rig.loop.now() - *c.slouchingFor)
                                                  : std::nullopt;
        rig.readings->weight = c.weight;
        rig.readings->progressValue = c.progress;
        rig.readings->dropValue = c.drop;
        rig.readings->stateValue = c.state;
        rig.controller().setExerciseDue(c.due);
        // The due flag is not one of the readings, so the controller is asked outright to look at
        // it again.
        rig.controller().refreshIcon();
        rig.loop.drain();
        EXPECT_EQ(rig.controller().drawnLabel(), c.label) << c.name;
        EXPECT_EQ(rig.controller().drawnTooltip(), c.tooltip) << c.name;
        // Closes the redraw window, so that the next row is drawn on its own turn and not held
        // back by this one.
        settle();
    }
}

TEST_F(StatusItemControllerTest, ChipGoesIntoTheComposite)
{
    rig.env().settings().setStatusText(StatusItemText::angle);
    rig.readings->stateValue = PostureState::drifting;
    rig.readings->dropValue = 12.5;
    settle();
    // An ASSERT, since the next line dereferences the value. 12.5 rounds up to 13 degrees.
    ASSERT_TRUE(rig.controller().drawnValue());
    EXPECT_EQ(rig.controller().drawnValue()->text, "13°");
    ASSERT_FALSE(rig.composites.empty());
    EXPECT_EQ(rig.composites.back().chip, rig.controller().drawnValue());
    EXPECT_EQ(rig.composites.back().badge, StatusBadgeMode::hidden());
    const auto& picture = rig.item->pictures.back();
    EXPECT_EQ(picture.scale, 3);
    // The composite in the rig is one pixel wider than the head's 84, so the width alone tells
    // which of the two pictures reached the tray.
    EXPECT_EQ(picture.image.width(), 85) << "the composite";
    EXPECT_EQ(picture.image.height(), 84);
    // A tray that squeezes the picture into a square leaves the value small: it is in the
    // tooltip too, named.
    EXPECT_EQ(rig.controller().drawnTooltip(), "Drifting 13°\nHead angle: 13°");

    // Outside tracking the chip goes and the picture is the head alone.
    const std::size_t composites = rig.composites.size();
    // Only tracked states have a value to show. When the chip goes, the composite step is skipped
    // altogether, which is why the number of composites must not grow.
    rig.readings->stateValue = PostureState::paused;
    settle();
    EXPECT_FALSE(rig.controller().drawnValue());
    EXPECT_EQ(rig.item->pictures.back().image.width(), 84);
    EXPECT_EQ(rig.composites.size(), composites);
}

TEST_F(StatusItemControllerTest, ExerciseProgressRedrawsTheBadgeOnTheNextTurn)
{
    // The fixture has let the windows run out, so this first change needs only the next turn. It
    // goes through the composite without drawing the head again.
    rig.readings->progressValue = 0.5;
    EXPECT_TRUE(rig.item->pictures.empty());
    rig.loop.drain();
    EXPECT_EQ(rig.controller().badge(), StatusBadgeMode::progressOf(0.5));
    ASSERT_EQ(rig.item->pictures.size(), 1u);
    ASSERT_EQ(rig.composites.size(), 1u);
    EXPECT_EQ(rig.composites.back().badge, StatusBadgeMode::progressOf(0.5));
    EXPECT_EQ(rig.item->pictures.back().image.width(), 85) << "the composite, with the badge";
    EXPECT_EQ(renders(), 0u) << "the head is kept";

    rig.readings->progressValue = std::nullopt;
    // The change back comes inside the window that the first picture opened. The turn alone
    // therefore shows nothing, and the picture without a badge follows once the interval has
    // passed.
    rig.loop.drain();
    EXPECT_EQ(rig.item->pictures.size(), 1u) << "within the first picture's window";
    rig.loop.advance(StatusItemController::redrawInterval);
    EXPECT_EQ(rig.controller().badge(), StatusBadgeMode::hidden());
    EXPECT_EQ(rig.item->pictures.back().image.width(), 84);

    // Ends that window too, so the due badge below is again drawn on the next turn.
    settle();
    rig.controller().setExerciseDue(true);
    rig.controller().refreshIcon();
    rig.loop.drain();
    EXPECT_EQ(rig.controller().badge(), StatusBadgeMode::due()) << "outside a window: on the next turn";
    EXPECT_EQ(rig.item->pictures.size(), 3u);
}

// A due break that flips, or an exercise's progress ticking, asks for a new badge each time:
// each is a picture the tray host has to read, so they go at the pictures' pace, the last one
// drawn.
TEST_F(StatusItemControllerTest, AStormOfBadgeChangesDrawsAtThePicturesPace)
{
    settle();
    const std::size_t pictures = rig.item->pictures.size();
    constexpr double storm = 1.0;
    constexpr int calls = 2000;
    // 2000 flips, half a millisecond apart, fill one second. Many fall into each redraw window,
    // which is where a picture per call would show.
    for (int i = 0; i < calls; ++i) {
        rig.controller().setExerciseDue(i % 2 == 0);
        rig.controller().refreshIcon();
        rig.loop.advance(storm / calls);
    }
    // The loop's last call cleared the flag, so this one changes it again. The final badge proves
    // that the newest request is kept through the window.
    rig.controller().setExerciseDue(true);
    rig.controller().refreshIcon();
    rig.loop.advance(StatusItemController::redrawInterval);
    // With an interval of 66 ms the bound is 15 + 2 = 17 pictures for 2001 calls. The two extra
    // ones are the picture at the start and the one that follows the last call.
    EXPECT_LE(rig.item->pictures.size() - pictures, std::size_t(storm / StatusItemController::redrawInterval) + 2);
    EXPECT_GE(rig.item->pictures.size() - pictures, 1u);
    EXPECT_EQ(rig.controller().badge(), StatusBadgeMode::due()) << "the last call's badge";
    EXPECT_EQ(renders(), 0u) << "the head is kept";
}

TEST_F(StatusItemControllerTest, AppearanceChangeReachesThePopover)
{
    // The popover hears of it during the post itself: no turn of the loop runs before the check.
    platform::NotificationCenter::defaultCenter().post(appearanceChangedNotification);
    EXPECT_EQ(rig.popover->calls, (std::vector<std::string>{"appearance"}));
}

// The lift hint.

TEST_F(StatusItemControllerTest, LiftHintNodsOnceOverOnePointFourSeconds)
{
    // The head is drawn at -20 before the slouch starts. The first picture of the slouch then only
    // needs a new ring, and each render counted afterwards belongs to the nod.
    setPose(pitched(-20));
    settle();
    rig.clearCounts();
    // The renderer stamps its draws with the loop's uptime, so the start of the nod is taken from
    // the same clock.
    const double start = rig.loop.uptime();
    startSlouch();

    ASSERT_TRUE(rig.controller().isLiftHintRunning());
    // The slouch's first picture lays its ring round the head already drawn at -20.
    ASSERT_EQ(rig.head->recomposes.size(), 1u);
    EXPECT_DOUBLE_EQ(rig.head->recomposes.front().pose.pitch, -20);
    // Just over the nod's 1.4 seconds, so its timer has ended by now.
    rig.loop.advance(1.5);
    ASSERT_FALSE(rig.head->renders.empty());
    EXPECT_FALSE(rig.controller().isLiftHintRunning());

    // Every head drawn during the nod is the pose scaled by the factor at its uptime; it
    // reaches upright half way.
    double lowest = 20;
    double lowestAt = 0;
    for (const auto& render : rig.head->renders) {
        const double elapsed = render.time - start;
        // The drawn pitch is the mirror's pitch times liftFactor at that moment. The factor starts
        // at 1, is close to 0 half way and returns to 1, so the head goes from -20 to about
        // upright and back.
        EXPECT_NEAR(render.pose.pitch, -20 * liftFactor(elapsed), 1e-9) << elapsed;
        if (std::abs(render.pose.pitch) < lowest) {
            lowest = std::abs(render.pose.pitch);
            lowestAt = elapsed;
        }
    }
    EXPECT_LE(lowest, 1);
    EXPECT_NEAR(lowestAt, 0.7, 0.15);
    // 44 draws in 1.4 seconds are about 31 a second, which caps the rate of the nod's own timer.
    EXPECT_LE(renders(), 44u);
    EXPECT_NEAR(lastRender().pose.pitch, -20, 1);

    const std::size_t after = renders();
    rig.loop.advance(2);
    EXPECT_EQ(renders(), after) << "the timer is gone";
}

TEST_F(StatusItemControllerTest, LiftHintRunsOncePerEpisode)
{
    setPose(pitched(-20));
    startSlouch();
    rig.loop.advance(0.3);
    // Counted while a nod is running, so the nod's timer is included. The same number after the
    // second episode shows that the old timer was replaced and not left beside the new one.
    const std::size_t timers = rig.loop.activeTimers();
    // Another episode mid-nod: its nod replaces the running one.
    rig.readings->sinceValue = rig.loop.now();
    rig.controller().refresh(false);
    EXPECT_TRUE(rig.controller().isLiftHintRunning());
    EXPECT_EQ(rig.loop.activeTimers(), timers);
    rig.loop.advance(2);
    EXPECT_FALSE(rig.controller().isLiftHintRunning());
    // The start time is what tells episodes apart, so it is kept here to make a later one from it.
    const platform::Date episode = *rig.readings->sinceValue.value();

    // Leaving the slouch and coming back without a new start is still the same episode, for
    // example after a short wobble into drifting. It has had its nod, so none follows.
    rig.readings->stateValue = PostureState::drifting;
    settle();
    rig.readings->stateValue = PostureState::slouching;
    settle();
    EXPECT_FALSE(rig.controller().isLiftHintRunning()) << "same episode";

    // Only the start moves while the state stays at slouching. That is enough for a new nod.
    rig.readings->sinceValue = episode + 30;
    rig.controller().refresh(false);
    EXPECT_TRUE(rig.controller().isLiftHintRunning()) << "a new episode";

    rig.readings->stateValue = PostureState::upright;
    settle();
    EXPECT_FALSE(rig.controller().isLiftHintRunning()) << "stopped outside slouching";
}

TEST_F(StatusItemControllerTest, BrokenSlouchStartNeverNods)
{
    // A start that is not a number equals nothing, itself included, so a plain comparison would
    // take every refresh for a new episode and nod without end. The tooltip leaves out the
    // duration for the same reading.
    setPose(pitched(-20));
    rig.readings->sinceValue = platform::Date(nan);
    rig.readings->stateValue = PostureState::slouching;
    rig.loop.advance(0.5);
    EXPECT_FALSE(rig.controller().isLiftHintRunning());
    EXPECT_EQ(rig.controller().drawnTooltip(), "Slouching");
}

TEST_F(StatusItemControllerTest, ReduceMotionMarksTheEpisodeWithoutATimer)
{
    setPose(pitched(-20));
    settle();
    const std::size_t timers = rig.loop.activeTimers();
    {
        // The block limits the option to this one slouch. After it motion is allowed again, so a
        // missing nod further down is due to the episode being marked and not to the option.
        ReduceMotion on(true);
        rig.clearCounts();
        startSlouch();
        EXPECT_FALSE(rig.controller().isLiftHintRunning());
        EXPECT_EQ(rig.loop.activeTimers(), timers + 1) << "only the throttle's window";
        rig.loop.advance(1.5);
        // The head may be drawn again, but at the full -20: no lift may show even in a single
        // picture.
        for (const auto& render : rig.head->renders)
            EXPECT_DOUBLE_EQ(render.pose.pitch, -20);
    }
    // Goes back to the same slouch with motion allowed. Had the first pass not marked the episode,
    // the nod would come now, late and out of place.
    rig.readings->stateValue = PostureState::drifting;
    settle();
    rig.readings->stateValue = PostureState::slouching;
    settle();
    EXPECT_FALSE(rig.controller().isLiftHintRunning()) << "no later nod for that episode";
}

TEST_F(StatusItemControllerTest, LiftHintIsTimedOnTheUptimeNotTheWallClock)
{
    setPose(pitched(-20));
    settle();

    // A clock stepped back an hour mid-nod does not stretch it.
    startSlouch();
    // 0.5 and then 1.0 seconds are 1.5 of uptime, past the nod's 1.4. Measured on the wall clock,
    // the nod would seem to have begun an hour in the future.
    rig.loop.advance(0.5);
    rig.loop.jumpWall(-3600);
    rig.loop.advance(1.0);
    EXPECT_FALSE(rig.controller().isLiftHintRunning());
    const std::size_t after = renders();
    // A timer that had survived the jump would add renders in this second.
    rig.loop.advance(1);
    EXPECT_EQ(renders(), after);

    // Nor does one stepped forward cut it short.
    rig.readings->stateValue = PostureState::upright;
    settle();
    rig.clearCounts();
    const double start = rig.loop.uptime();
    // A fresh start time, as the nod would otherwise be refused to an episode that has had one.
    rig.readings->sinceValue = rig.loop.now();
    rig.readings->stateValue = PostureState::slouching;
    rig.loop.drain();
    rig.loop.advance(0.3);
    rig.loop.jumpWall(3600);
    // 0.3 + 0.45 = 0.75 seconds of uptime, just past the middle at 0.7, so the head must be almost
    // upright although the wall clock has moved an hour.
    rig.loop.advance(0.45);
    EXPECT_TRUE(rig.controller().isLiftHintRunning());
    EXPECT_LT(std::abs(lastRender().pose.pitch), 2) << "deep in the nod";
    // Brings the uptime to 1.45 seconds, past the end of the nod.
    rig.loop.advance(0.7);
    EXPECT_FALSE(rig.controller().isLiftHintRunning());
    EXPECT_GT(lastRender().time - start, 1.1) << "the nod ran its whole length";
    EXPECT_NEAR(lastRender().pose.pitch, -20, 1);
}

// Clicks, the popover and the quick menu.

TEST_F(StatusItemControllerTest, PrimaryClickTogglesAndBuildsThePagesPerPresentation)
{
    rig.item->click(StatusClick::primary);
    EXPECT_TRUE(rig.popover->shown);
    // The content is made when the popover is presented, not in advance.
    EXPECT_EQ(rig.contentBuilds, 1);
    EXPECT_EQ(rig.popover->lastAnchor, (platform::Rect{1200, 0, 28, 24}));

    // Showing an open popover again builds its content anew, and this is the second of the three
    // builds counted at the end.
    rig.controller().reshowPopoverIfShown();
    EXPECT_TRUE(rig.popover->shown);

    rig.exercises->calls.clear();
    // Copies the calls made up to the moment the content is dropped, which fixes the order: the
    // routine has to be paused while its page still exists.
    std::vector<std::string> atDrop;
    rig.popover->onDrop = [&] { atDrop = rig.exercises->calls; };
    rig.item->click(StatusClick::primary);
    // The handler refers to a local of this test, so it is removed before that local goes out of
    // scope.
    rig.popover->onDrop = nullptr;
    EXPECT_FALSE(rig.popover->shown);
    EXPECT_FALSE(rig.popover->content) << "dropped on close";
    EXPECT_EQ(atDrop, (std::vector<std::string>{"pauseForPopoverClose"})) << "the routine pauses first";

    rig.item->click(StatusClick::primary);
    EXPECT_TRUE(rig.popover->shown);
    EXPECT_EQ(rig.contentBuilds, 3);
}

TEST_F(StatusItemControllerTest, PresentationStartsWhereTheSessionSays)
{
    // Leaves the router on the statistics page before the popover is closed. A paused routine must
    // win over that page when it opens again.
    rig.controller().show(PopoverRoute::stats);
    rig.item->click(StatusClick::primary);
    ASSERT_FALSE(rig.popover->shown);

    rig.exercises->session = test::ScriptedExercises::Session::paused;
    rig.item->click(StatusClick::primary);
    EXPECT_EQ(rig.controller().router().route().value(), PopoverRoute::player);
}

TEST_F(StatusItemControllerTest, SecondaryClickNeverToggles)
{
    rig.item->click(StatusClick::secondary);
    EXPECT_FALSE(rig.popover->shown);
    ASSERT_EQ(rig.item->popUps.size(), 1u);

    // With the popover open, a secondary click closes it and still brings up the menu, so one
    // click does both. The content was built just once, for the primary click.
    rig.item->click(StatusClick::primary);
    ASSERT_TRUE(rig.popover->shown);
    rig.item->click(StatusClick::secondary);
    EXPECT_FALSE(rig.popover->shown) << "closes an open popover";
    EXPECT_EQ(rig.item->popUps.size(), 2u);
    EXPECT_EQ(rig.contentBuilds, 1);
}

TEST_F(StatusItemControllerTest, QuickMenuItemsInOrder)
{
    rig.item->click(StatusClick::secondary);
    ASSERT_EQ(rig.item->popUps.size(), 1u);
    const auto& entries = rig.item->popUps.back();
    EXPECT_EQ(titles(entries), (std::vector<std::string>{"Calibrate Upright Posture", "Pause", "Start a Neck Break",
                                                         "---", "Settings…", "Quit Nulva"}));
    EXPECT_TRUE(entries[0].enabled);
    // The pause entry has a submenu while nothing is paused. During a pause a plain Resume entry
    // takes its place.
    EXPECT_EQ(titles(entries[1].submenu), (std::vector<std::string>{"30 minutes", "1 hour", "Until tomorrow"}));

    // The tray's own copy holds the same items before any host asked; a host showing it
    // closes the popover.
    EXPECT_EQ(titles(rig.item->menu), titles(entries));
    rig.item->click(StatusClick::primary);
    ASSERT_TRUE(rig.popover->shown);
    rig.item->showHostMenu();
    EXPECT_FALSE(rig.popover->shown);
}

// Hosts read the exported menu whenever they like (xfce4-panel, GNOME's AppIndicator, Plasma):
// it holds the current entries within a redraw interval, and keeping it current never closes
// the popover.
TEST_F(StatusItemControllerTest, TheTraysMenuFollowsTheEntriesAndLeavesThePopoverAlone)
{
    rig.item->click(StatusClick::primary);
    ASSERT_TRUE(rig.popover->shown);
    // The menu is rebuilt at the pace of the pictures, so each change needs one interval before
    // the tray's copy is read.
    const auto follow = [&] { rig.loop.advance(StatusItemController::redrawInterval); };

    rig.env().pause().pause(PauseController::Duration::oneHour);
    follow();
    EXPECT_EQ(titles(rig.item->menu), (std::vector<std::string>{"Calibrate Upright Posture", "Resume",
                                                                 "Start a Neck Break", "---", "Settings…",
                                                                 "Quit Nulva"}));
    EXPECT_EQ(rig.item->menuSets, 1);
    EXPECT_TRUE(rig.popover->shown) << "a new pause rebuilt the menu and closed the popover";

    // Resume through the tray's copy, as a host's click does.
    const auto resume = titled(rig.item->menu, "Resume")->action;
    // The action was copied out of the entry first, so it can run even though resuming replaces
    // the menu it came from.
    resume();
    EXPECT_FALSE(rig.env().pause().isPaused());
    follow();
    ASSERT_GE(rig.item->menu.size(), 2u);
    EXPECT_EQ(titles(rig.item->menu[1].submenu), (std::vector<std::string>{"30 minutes", "1 hour", "Until tomorrow"}));
    EXPECT_EQ(rig.item->menuSets, 2);

    // A pause that runs out by itself.
    rig.env().pause().pause(PauseController::Duration::thirtyMinutes);
    // One second past the half hour, so the pause has ended by its own timer and no call has told
    // the controller.
    rig.loop.advance(30 * 60 + 1);
    EXPECT_EQ(rig.item->menu.at(1).title, "Pause");

    // Redraws and a language notice that changes no text send nothing new.
    const int sets = rig.item->menuSets;
    // Changes the picture and both texts, but none of the menu's entries. The menu must be
    // compared before it is sent, or hosts would get a new one with every redraw.
    rig.readings->stateValue = PostureState::drifting;
    rig.readings->dropValue = 12;
    platform::NotificationCenter::defaultCenter().post(languageChangedNotification);
    settle();
    EXPECT_EQ(rig.item->menuSets, sets);
    EXPECT_TRUE(rig.popover->shown);
}

// A storm of pauses and resumes (over the bus, thousands a second) rebuilds the tray's menu at
// most once per redraw interval, and it ends on the entries of the last call.
TEST_F(StatusItemControllerTest, AStormOfPausesRebuildsTheTraysMenuAtThePicturesPace)
{
    settle();
    const int sets = rig.item->menuSets;
    constexpr double storm = 1.0;
    constexpr int calls = 2000;
    // Odd steps resume, so the loop ends without a pause. The pause after it has to be in the
    // final menu, which makes "Resume" the proof that the last call was not lost.
    for (int i = 0; i < calls; ++i) {
        if (i % 2 == 0)
            rig.env().pause().pause(PauseController::Duration::thirtyMinutes);
        else
            rig.env().pause().resume();
        rig.loop.advance(storm / calls);
    }
    rig.env().pause().pause(PauseController::Duration::oneHour);
    rig.loop.advance(StatusItemController::redrawInterval);
    // The same bound as for the badges: 15 windows of 66 ms in a second and two more for the start
    // and the end, 17 rebuilds in place of 2001.
    EXPECT_LE(rig.item->menuSets - sets, int(storm / StatusItemController::redrawInterval) + 2);
    EXPECT_GE(rig.item->menuSets - sets, 1);
    ASSERT_GE(rig.item->menu.size(), 2u);
    EXPECT_EQ(rig.item->menu[1].title, "Resume") << "the last call's entries";
}

TEST_F(StatusItemControllerTest, TheTraysMenuTakesTheNewInterfaceLanguage)
{
    // The notice tells the controller to read its texts again, and changing the bundle's language
    // comes first so that it finds the new ones.
    rig.bundle.setLanguage("de");
    platform::NotificationCenter::defaultCenter().post(languageChangedNotification);
    rig.loop.drain();
    const std::string german = rig.bundle.localizedString("quickMenu.settings");
    // English is put back before the checks, so that a failing ASSERT cannot leave German behind.
    // The German text was taken out beforehand, and the menu keeps what it was given.
    rig.bundle.setLanguage("en");
    // If the translation were missing or the same as the English, the search below would prove
    // nothing.
    ASSERT_NE(german, "Settings…");
    EXPECT_NE(titled(rig.item->menu, german), nullptr);
}

TEST(StatusItemQuickMenu, CalibrateNeedsMotionAccess)
{
    StatusItemRig::Options options;
    // Has to be set before the rig is built, because the controller reads the authorization as it
    // makes its first menu.
    options.motionAuthorization = 2;
    StatusItemRig rig(options);
    const auto entries = rig.controller().quickMenuEntries();
    EXPECT_FALSE(entries.at(0).enabled);
    ASSERT_FALSE(rig.item->menu.empty());
    EXPECT_FALSE(rig.item->menu.at(0).enabled) << "the tray's copy too";
}

TEST_F(StatusItemControllerTest, QuickMenuActions)
{
    // Pause for an hour, then the menu offers Resume.
    auto entries = rig.controller().quickMenuEntries();
    // The second choice of the submenu is the hour.
    entries[1].submenu[1].action();
    EXPECT_TRUE(rig.env().pause().isPaused());
    // Entries are a snapshot taken when asked for, so a change of state shows only in a new list.
    entries = rig.controller().quickMenuEntries();
    EXPECT_EQ(entries[1].title, "Resume");
    EXPECT_TRUE(entries[1].submenu.empty());
    entries[1].action();
    EXPECT_FALSE(rig.env().pause().isPaused());

    // These actions come from the list made during the pause and still work after it, as a menu
    // left open on the screen would need.
    titled(entries, "Settings…")->action();
    EXPECT_EQ(rig.presenter.shown, (std::vector<SettingsTab>{SettingsTab::general}));

    titled(entries, "Quit Nulva")->action();
    EXPECT_EQ(rig.terminations, 1);

    titled(entries, "Calibrate Upright Posture")->action();
    EXPECT_TRUE(rig.popover->shown);
    EXPECT_EQ(rig.controller().router().route().value(), PopoverRoute::home);
    // Calibration must have started already, not only the page been opened. It is cancelled next
    // so that it does not run on into the neck break.
    EXPECT_NE(rig.env().calibrator().status().value(), CalibrationStatus::idle());
    rig.env().calibrator().cancel();

    titled(entries, "Start a Neck Break")->action();
    EXPECT_EQ(rig.controller().router().route().value(), PopoverRoute::player);
}

TEST_F(StatusItemControllerTest, StartBreakStartsOrResumesAndShowsThePlayer)
{
    rig.controller().startBreak();
    // Both calls are made each time: start does its work when there is no session, and resume when
    // one is paused, so startBreak need not ask which applies.
    EXPECT_EQ(rig.exercises->calls, (std::vector<std::string>{"start", "resume"}));
    EXPECT_TRUE(rig.popover->shown);
    EXPECT_EQ(rig.controller().router().route().value(), PopoverRoute::player);

    // Closing the popover pauses the running session, which sets up the second case: the next
    // startBreak must take it up again.
    rig.popover->performClose();
    ASSERT_EQ(rig.exercises->session, test::ScriptedExercises::Session::paused);
    rig.exercises->calls.clear();
    rig.controller().startBreak();
    EXPECT_EQ(rig.exercises->session, test::ScriptedExercises::Session::running);
    EXPECT_EQ(rig.controller().router().route().value(), PopoverRoute::player);
}

// The real coordinator: the break counts down in the player; a popover close pauses it and
// the next start resumes it.
TEST(StatusItemWithRealExercises, StartBreakCountsDownAndAPopoverClosePausesIt)
{
    StatusItemRig::Options options;
    options.realExercises = true;
    StatusItemRig rig(options);
    // The rig can run without a real coordinator, so the pointer is checked before use.
    ExerciseCoordinator* coordinator = rig.env().exerciseCoordinator();
    ASSERT_NE(coordinator, nullptr);

    rig.controller().startBreak();
    ASSERT_TRUE(coordinator->hasSession());
    const auto session = coordinator->session().value();
    EXPECT_EQ(session->phase().value(), ExerciseSession::Phase::countdown);
    EXPECT_EQ(rig.controller().router().route().value(), PopoverRoute::player);
    // Slightly more than one second, so that one tick of the countdown has certainly passed.
    rig.loop.advance(1.05);
    EXPECT_EQ(session->countdownRemaining().value(), 2);

    // A close pauses the session and also marks it as waiting to be abandoned. Starting again
    // before that happens must clear the mark.
    rig.popover->performClose();
    EXPECT_EQ(session->phase().value(), ExerciseSession::Phase::paused);
    EXPECT_TRUE(coordinator->isAbandonPending());
    rig.controller().startBreak();
    // The same object and not a new one, so the routine goes on where it was.
    EXPECT_EQ(coordinator->session().value(), session);
    EXPECT_EQ(session->phase().value(), ExerciseSession::Phase::countdown) << "resumed: the countdown again";
    EXPECT_FALSE(coordinator->isAbandonPending());
    coordinator->close();
}

TEST_F(StatusItemControllerTest, ShowWeekly)
{
    rig.controller().showWeekly();
    EXPECT_TRUE(rig.popover->shown);
    EXPECT_EQ(rig.controller().router().route().value(), PopoverRoute::stats);
    EXPECT_EQ(rig.controller().router().statsRange().value(), StatsRange::week);

    // During a routine: the player, and the range left alone.
    rig.exercises->session = test::ScriptedExercises::Session::running;
    // The player page and the month are set by hand so that a change made by showWeekly would be
    // seen. While a routine runs it may open the popover but must leave both alone.
    rig.controller().router().go(PopoverRoute::player);
    rig.controller().router().setStatsRange(StatsRange::month);
    rig.controller().showWeekly();
    EXPECT_TRUE(rig.popover->shown);
    EXPECT_EQ(rig.controller().router().route().value(), PopoverRoute::player);
    EXPECT_EQ(rig.controller().router().statsRange().value(), StatsRange::month);
}

TEST_F(StatusItemControllerTest, RevealHoldsThePopoverOpenThenMakesItTransient)
{
    int continued = 0;
    // Shows the popover and then calls the function it was given, once. The popover is held open
    // meanwhile, so a click elsewhere does not close it before the user has seen it.
    rig.controller().runAroundPopover([&] { ++continued; });
    rig.loop.advance(0.5);
    EXPECT_TRUE(rig.popover->shown);
    EXPECT_EQ(rig.popover->currentBehavior, platform::PopoverBehavior::applicationDefined);
    EXPECT_EQ(continued, 1);
    // After about three more seconds the hold ends, and the popover only changes its behaviour; it
    // stays on the screen.
    rig.loop.advance(3);
    EXPECT_EQ(rig.popover->currentBehavior, platform::PopoverBehavior::transient);
    EXPECT_TRUE(rig.popover->shown);
}

// The user's click while the reveal still followed the item: the click moved the item's anchor
// to its point, and the reveal's next step, seeing the fading popover shown there, showed it
// again. The click closes it for good, and the reveal ends as if it had found it closed.
TEST_F(StatusItemControllerTest, AClickWhileTheRevealFollowsTheItemClosesThePopoverForGood)
{
    rig.controller().runAroundPopover({});
    rig.loop.advance(0.5);
    ASSERT_TRUE(rig.popover->shown);
    // From here a close takes time, and the popover still counts as shown while it fades. That is
    // the state in which the reveal could take it for open.
    rig.popover->fades = true;
    rig.popover->calls.clear();

    // Moves the anchor as the click does in a real tray, so the reveal's next step sees a new
    // place and is tempted to show the popover there.
    rig.item->setAnchorFrame(platform::Rect{1214, 12, 1, 1});
    rig.item->click(StatusClick::primary);
    rig.loop.advance(0.15);
    ASSERT_TRUE(rig.popover->fading);
    rig.popover->finishFade();
    rig.loop.advance(3);
    EXPECT_FALSE(rig.popover->shown);
    // One close, the end of the hold and the drop of the content, with no show in between. The
    // order matters too, as a second show would appear in this list.
    EXPECT_EQ(rig.popover->calls, (std::vector<std::string>{"performClose", "transient", "dropContent"}));

    // A later click opens it as ever.
    rig.item->click(StatusClick::primary);
    rig.loop.advance(0.1);
    EXPECT_TRUE(rig.popover->shown);
}

// A close the user did not ask for says why, so that a popover gone from a user's screen can be
// explained from the log; the user's own click says nothing.
TEST_F(StatusItemControllerTest, EachCloseTheUserDidNotAskForIsTold)
{
    // Each row closes the popover in its own way and names the log lines it may leave. The
    // tear-down has to stay last: after stop() the controller no longer shows anything, so the
    // ASSERT would end the test in a later row.
    const struct {
        const char* name;
        std::function<void()> close;
        std::vector<std::string> lines;
    } cases[] = {
        {"the user's click", [&] { rig.item->click(StatusClick::primary); }, {}},
        {"the tray's menu", [&] { rig.item->showHostMenu(); }, {"popover closes: the tray opens its menu"}},
        {"the quick menu", [&] { rig.item->click(StatusClick::secondary); }, {"popover closes: the quick menu opens"}},
        {"the reveal's new place",
         [&] {
             rig.popover->close();
             rig.controller().runAroundPopover({});
             rig.loop.advance(0.5);
             rig.item->setAnchorFrame(platform::Rect{900, 0, 24, 24});
             rig.loop.advance(0.2);
         },
         {"popover closes: shown again where the item moved"}},
        {"the tear-down", [&] { rig.controller().stop(); }, {"popover closes: the status item stops"}},
    };
    for (const auto& c : cases) {
        rig.controller().show(PopoverRoute::home);
        ASSERT_TRUE(rig.popover->shown) << c.name;
        // Made after the popover is shown, so it holds only what the close writes.
        platform::CapturingLogSink logs;
        c.close();
        std::vector<std::string> lines;
        // Other messages are let through, so an unrelated log line does not break the test.
        for (const std::string& message : logs.messages())
            if (message.rfind("popover closes", 0) == 0)
                lines.push_back(message);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// Tear-down and host calls at any moment.

TEST_F(StatusItemControllerTest, StopClosesRemovesAndIgnoresTheHost)
{
    rig.controller().show(PopoverRoute::home);
    setPose(pitched(-20));
    startSlouch();
    ASSERT_TRUE(rig.controller().isLiftHintRunning());
    // Taken while the controller is still running. A host may hold such a menu open across the
    // stop, so its actions are tried afterwards and must do nothing.
    const auto entries = rig.controller().quickMenuEntries();
    rig.clearCounts();

    rig.controller().stop();
    EXPECT_FALSE(rig.popover->shown);
    EXPECT_EQ(rig.item->removals, 1);
    EXPECT_FALSE(rig.controller().isLiftHintRunning());

    rig.item->click(StatusClick::primary);
    rig.item->click(StatusClick::secondary);
    EXPECT_FALSE(rig.popover->shown);
    EXPECT_TRUE(rig.item->popUps.empty());
    rig.env().pause().pause(PauseController::Duration::oneHour);
    EXPECT_EQ(rig.item->menuSets, 0) << "a stopped item's menu is left to its removal";
    titled(entries, "Quit Nulva")->action();
    titled(entries, "Start a Neck Break")->action();
    EXPECT_EQ(rig.terminations, 0);
    int continued = 0;
    // A stopped controller shows nothing, but it still has to run the continuation, or whatever
    // waits for it would hang.
    rig.controller().runAroundPopover([&] { ++continued; });
    EXPECT_EQ(continued, 1);

    // Touches each source the controller listens to, and six seconds lets the redraw windows and
    // the five-second one run out. An observer or timer left behind would draw here.
    rig.readings->dropValue = 25;
    setPose(pitched(-40));
    rig.turn.setFacing(1);
    platform::NotificationCenter::defaultCenter().post(languageChangedNotification);
    rig.loop.advance(6);
    EXPECT_EQ(renders(), 0u);
    EXPECT_TRUE(rig.item->pictures.empty());
    EXPECT_TRUE(rig.item->labels.empty());

    // After the controller is gone, too.
    rig.made.reset();
    // Destroys the controller while the tray, the popover and the menu's copies live on. Their
    // handlers may then no longer reach into it, so each is called once more.
    rig.item->click(StatusClick::primary);
    rig.item->showHostMenu();
    titled(entries, "Calibrate Upright Posture")->action();
    rig.popover->show({});
    rig.popover->performClose();
    rig.loop.advance(1);
    EXPECT_EQ(rig.item->removals, 1);
}

TEST(StatusItemRealParts, DrawsTheEnginesStateWithTheHeadRenderer)
{
    StatusItemRig::Options options;
    options.realParts = true;
    StatusItemRig rig(options);
    // Gives the first draw time to happen, as this rig has no fixture to settle it.
    rig.loop.advance(0.2);

    ASSERT_FALSE(rig.item->pictures.empty());
    const auto& picture = rig.item->pictures.back();
    EXPECT_EQ(picture.image.width(), 84);
    EXPECT_EQ(picture.image.height(), 84);
    EXPECT_EQ(picture.scale, 3);
    // A stopped engine is not connected: the faint, faded head.
    EXPECT_EQ(rig.controller().drawnLabel(), "Nulva: Head tracker not connected");
    // The faint picture has 45 percent of full alpha, 0.45 * 255 = 114.75, so about 115 at most
    // and 116 with room for rounding. The next line makes sure that something was drawn at all.
    EXPECT_LE(picture.image.pixel(42, 42)[3], 116);
    EXPECT_GT(picture.image.pixel(42, 42)[3], 0);
    const auto path = std::filesystem::path(NULVA_TEST_OUTPUT) / "statusitem-tray-head.png";
    EXPECT_TRUE(platform::writePng(picture.image, path).ok) << path;
}

TEST(StatusItemWithoutButton, TakesTheQuietPath)
{
    // No tray item at all, and an item without a button, must behave alike. The rig is made anew
    // for each, since what it logs is counted.
    for (bool hasItem : {false, true}) {
        StatusItemRig::Options options;
        options.item = hasItem;
        options.button = false;
        StatusItemRig rig(options);
        rig.env().settings().setStatusText(StatusItemText::angle);
        // A slouch with a drop and a start time would normally draw a picture and start a nod, so
        // the silence below is not for want of input.
        rig.readings->stateValue = PostureState::slouching;
        rig.readings->sinceValue = rig.loop.now();
        rig.readings->dropValue = 20;
        rig.loop.advance(1);

        EXPECT_FALSE(rig.controller().hasButton());
        EXPECT_TRUE(rig.head->renders.empty());
        EXPECT_FALSE(rig.controller().isLiftHintRunning());
        // Said once and not with every refresh, which would fill the log on a desktop that has no
        // tray.
        EXPECT_EQ(rig.logs.count("status item: no tray button"), 1u);
        if (hasItem) {
            EXPECT_TRUE(rig.item->pictures.empty());
            EXPECT_TRUE(rig.item->labels.empty());
            EXPECT_FALSE(rig.item->hasClickHandler());
        }

        int continued = 0;
        rig.controller().runAroundPopover([&] { ++continued; });
        EXPECT_EQ(continued, 1);
        // Each of these would normally open the popover or a menu. Without a button to anchor to
        // they must return quietly, and not even build the content.
        rig.controller().showPopover();
        rig.controller().startBreak();
        rig.controller().showWeekly();
        rig.controller().openQuickMenu();
        rig.loop.advance(4);
        EXPECT_FALSE(rig.popover->shown);
        EXPECT_EQ(rig.contentBuilds, 0);
        // The routine does not depend on the tray, so only the showing is left out.
        EXPECT_EQ(rig.exercises->calls.front(), "start") << "the coordinator still starts the routine";
        rig.controller().stop();
    }
}

} // namespace
} // namespace nulva
