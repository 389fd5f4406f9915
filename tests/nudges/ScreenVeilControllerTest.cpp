/*
 * Drives the veil controller on a virtual loop with scripted posture readings and screens and with
 * recording windows. While the posture is tracked a clock ticks at 0.1 s: after an onset delay it
 * raises the coverage towards a target set by the drop, lets it fall when the user sits up, and
 * hands it to a window on each usable screen. Taking the veil down is a lift: the windows fade and
 * are removed 0.4 s later, apart from the clock, so hidePending() can be true while clockRuns() is
 * false. Previews, quiet time, screen changes and stop() cut into this cycle.
 */
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nudges/ScreenVeilController.h"
#include "tests/nudges/VeilRig.h"
#include "ui/style/AccessibilityOptions.h"

namespace nulva {
namespace {

using test::RecordingVeilWindow;
using test::screenAt;
using test::VeilRig;
using Curve = VeilAnimation::Curve;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Started and slouched: the clock starts on the next turn.
void startSlouched(VeilRig& rig, double drop, double load = 0)
{
    rig.veil->start();
    rig.slouch(drop, load);
    rig.loop.drain();
}

// Up to full coverage, every window up.
void raiseFully(VeilRig& rig)
{
    // At the 0.075 a second that the table below gives for full load, the whole way takes about
    // 13.4 s; 30 s leave room for the onset.
    startSlouched(rig, 40, 1.0);
    rig.loop.advance(30);
    // A failing ASSERT leaves just this helper, not the test that called it.
    ASSERT_DOUBLE_EQ(rig.coverage(), 1.0);
}

TEST(ScreenVeilControllerTest, RisesAfterTheOnsetAtItsPaceToItsTarget)
{
    const struct {
        std::string name;
        double threshold;
        double hold;
        double drop;
        double load;
        VeilSpeed speed;
        // Seconds from the start of the episode to the first rise: a third of the hold but at
        // least 2, so 15 gives 5, 8 gives 8/3, and 3 gives 2 instead of 1.
        double delay;
        // Full load doubles the normal 0.0375, and NaN counts as no load. Gentle is 0.6 times and
        // firm 1.6 times normal.
        double perSecond;
        // The values fit 0.3 + 0.7 * x * x * (3 - 2 * x), where x is the degrees past the
        // threshold divided by 20. 5 past gives x = 0.25 and 0.3 + 0.7 * 0.15625 = 0.409375; 10
        // past gives 0.65 and 20 past gives 1.0.
        double target;
    } cases[] = {
        {"15 degrees, 15 s, 5 past", 15, 15, 20, 0, VeilSpeed::normal, 5, 0.0375, 0.409375},
        {"at full load", 15, 15, 20, 1, VeilSpeed::normal, 5, 0.075, 0.409375},
        {"a load that is not a number", 15, 15, 20, nan, VeilSpeed::normal, 5, 0.0375, 0.409375},
        {"a 3 s hold waits 2 s, not 1", 15, 3, 20, 0, VeilSpeed::normal, 2, 0.0375, 0.409375},
        {"20 past covers all", 15, 15, 35, 0, VeilSpeed::normal, 5, 0.0375, 1.0},
        {"gentle", 15, 15, 20, 0, VeilSpeed::gentle, 5, 0.0225, 0.409375},
        {"firm", 15, 15, 20, 0, VeilSpeed::firm, 5, 0.06, 0.409375},
        {"a stricter threshold", 10, 8, 20, 0, VeilSpeed::normal, 8.0 / 3.0, 0.0375, 0.65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VeilRig rig;
        rig.useThreshold(c.threshold, c.hold);
        rig.settings.setVeilSpeed(c.speed);
        startSlouched(rig, c.drop, c.load);
        ASSERT_TRUE(rig.veil->clockRuns());

        // The first tick, 0.1 s in, starts the episode.
        rig.loop.advance(c.delay - 0.05);
        EXPECT_EQ(rig.coverage(), 0.0);
        EXPECT_TRUE(rig.windows->made.empty());
        // Goes from 0.05 s before the delay to 0.15 s after it. As the episode began at 0.1 s, a
        // delay of 5 s has its first rise at 5.1 s.
        rig.loop.advance(0.2);
        const double started = rig.coverage();
        EXPECT_GT(started, 0.0);
        EXPECT_EQ(rig.windows->made.size(), 1u);

        // Twenty ticks. Even the fastest row gains just 0.15 here and stays below its target, so
        // the difference measures the bare pace.
        rig.loop.advance(2.0);
        EXPECT_NEAR(rig.coverage() - started, 2.0 * c.perSecond, 1e-9);
        rig.loop.advance(120);
        EXPECT_DOUBLE_EQ(rig.coverage(), c.target);
        EXPECT_DOUBLE_EQ(rig.windows->made[0]->coverage(), c.target);
    }
}

TEST(ScreenVeilControllerTest, SittingUpEmptiesInOneAndAHalfSecondsThenTheWindowsGo)
{
    VeilRig rig;
    raiseFully(rig);
    const auto window = rig.windows->made.at(0);

    rig.sitUp();
    rig.loop.advance(1.45);
    // Fourteen ticks of 0.1 s at 2/3 a second leave about 0.0667; the fifteenth, within the next
    // 0.1 s, reaches zero.
    EXPECT_NEAR(rig.coverage(), 1.0 - 1.4 * 2.0 / 3.0, 1e-9);
    rig.loop.advance(0.1);
    EXPECT_NEAR(rig.coverage(), 0.0, 1e-9);
    ASSERT_FALSE(window->moves.empty());
    const RecordingVeilWindow::Move fade = window->moves.back();
    EXPECT_EQ(fade.coverage, 0.0);
    EXPECT_EQ(fade.animation, (VeilAnimation{0.3, Curve::easeOut}));

    // Removed 0.4 s after the first tick that found the veil down (0.05 s ago).
    rig.loop.advance(0.3);
    EXPECT_TRUE(window->isShown());
    EXPECT_TRUE(rig.veil->hidePending());
    rig.loop.advance(0.1);
    EXPECT_FALSE(window->isShown());
    EXPECT_TRUE(rig.veil->windows().empty());
    EXPECT_EQ(rig.count("veil up"), 1u);

    // Still tracking: the clock runs on, and the ticks that find the veil down do nothing.
    rig.loop.advance(10);
    EXPECT_TRUE(rig.veil->clockRuns());
    EXPECT_EQ(rig.count("veil up"), 1u);
    EXPECT_EQ(window->outs, 1);
}

TEST(ScreenVeilControllerTest, EachEndOfTheEpisodeResetsAtTheNextTick)
{
    const struct {
        std::string name;
        std::function<void(VeilRig&)> end;
        // The clock follows the posture, not the veil: a call, a lost drop or the setting leaves
        // the posture tracked and the clock ticking, while paused, away and exercising stop it.
        bool clockRunsOn;
    } cases[] = {
        {"a call", [](VeilRig& rig) { rig.meeting.reason = MeetingMonitor::Reason::call("Jitsi"); }, true},
        {"full-screen quiet time", [](VeilRig& rig) { rig.meeting.reason = MeetingMonitor::Reason::fullScreen(); },
         true},
        {"the drop lost", [](VeilRig& rig) { rig.readings->dropValue = std::nullopt; }, true},
        {"pausing", [](VeilRig& rig) { rig.readings->stateValue = PostureState::paused; }, false},
        {"going away", [](VeilRig& rig) { rig.readings->stateValue = PostureState::away; }, false},
        {"an exercise", [](VeilRig& rig) { rig.readings->stateValue = PostureState::exercising; }, false},
        {"the veil turned off", [](VeilRig& rig) { rig.settings.setVeilEnabled(false); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VeilRig rig;
        startSlouched(rig, 25);
        rig.loop.advance(15);
        ASSERT_GT(rig.coverage(), 0.2);
        c.end(rig);
        // The setting's change ticks on the next turn; the others at the next tick.
        rig.loop.advance(0.1);
        // The whole model is back at its defaults within one tick; the coverage does not run down
        // at the pace of sitting up.
        EXPECT_EQ(rig.veil->model(), VeilModel{});
        EXPECT_TRUE(rig.veil->hidePending());
        // Past the 0.4 s, and the removal also comes in the rows whose clock has stopped.
        rig.loop.advance(1.0);
        EXPECT_EQ(rig.windows->shownCount(), 0u);
        EXPECT_EQ(rig.veil->clockRuns(), c.clockRunsOn);
    }
}

TEST(ScreenVeilControllerTest, TheSettingsChangeTicksOnceOnTheNextTurn)
{
    VeilRig rig;
    rig.veil->start();
    rig.loop.drain();
    EXPECT_FALSE(rig.veil->clockRuns());

    // Not tracking, no clock: the one tick the change brings sees nothing to show.
    rig.settings.setVeilEnabled(false);
    // One change queues one task; the controller does not tick inside the setter.
    EXPECT_EQ(rig.loop.pendingTasks(), 1u);
    rig.loop.drain();
    EXPECT_FALSE(rig.veil->clockRuns());
    EXPECT_TRUE(rig.windows->made.empty());
}

TEST(ScreenVeilControllerTest, ALateTickMovesHalfASecond)
{
    VeilRig rig;
    startSlouched(rig, 20);
    rig.loop.advance(7);
    const double before = rig.coverage();
    ASSERT_GT(before, 0.0);
    rig.loop.stall(2.0);
    // One tick counts for at most 0.5 s, so a loop held up for 2 s moves the veil by 0.01875 and
    // not by 0.075. A hang therefore causes no jump.
    EXPECT_NEAR(rig.coverage() - before, 0.5 * 0.0375, 1e-12);
}

TEST(ScreenVeilControllerTest, APreviewShowsHalfForThreeSecondsWhateverThePosture)
{
    VeilRig rig;
    rig.veil->start();
    rig.loop.drain();
    rig.veil->preview();
    ASSERT_EQ(rig.windows->made.size(), 1u);
    const auto window = rig.windows->made[0];
    EXPECT_EQ(window->coverage(), 0.5);
    EXPECT_EQ(rig.coverage(), 0.0) << "the model is not raised";
    EXPECT_TRUE(rig.veil->clockRuns());

    rig.loop.advance(2.95);
    EXPECT_EQ(window->coverage(), 0.5);
    EXPECT_TRUE(window->isShown());
    rig.loop.advance(0.1);
    EXPECT_FALSE(rig.veil->previewUntil());
    EXPECT_EQ(window->coverage(), 0.0);
    // Not tracking and no preview: the clock stops with the veil down.
    EXPECT_FALSE(rig.veil->clockRuns());
    rig.loop.advance(0.5);
    EXPECT_FALSE(window->isShown());
    EXPECT_EQ(rig.count("veil up"), 1u);
    EXPECT_EQ(rig.telemetry.events, std::vector<std::string>{"glow.shown"});
}

TEST(ScreenVeilControllerTest, APreviewOverAHigherVeilShowsTheVeil)
{
    VeilRig rig;
    startSlouched(rig, 40, 1.0);
    rig.loop.advance(15);
    ASSERT_GT(rig.coverage(), 0.6);
    rig.veil->preview();
    // The window shows the larger of the preview's 0.5 and the model's coverage, here above 0.6,
    // and the preview reuses the window that is up.
    EXPECT_DOUBLE_EQ(rig.windows->made.at(0)->coverage(), rig.coverage());
    EXPECT_EQ(rig.windows->made.size(), 1u);
}

TEST(ScreenVeilControllerTest, AnEpisodeIsRecordedOnceAndEachLiftOnce)
{
    VeilRig rig;
    startSlouched(rig, 25);
    rig.loop.advance(30);
    // Many ticks have moved or kept the veil by now. Telemetry and log mark the step from no
    // windows to windows, not the ticks.
    EXPECT_EQ(rig.telemetry.events, std::vector<std::string>{"glow.shown"});
    EXPECT_EQ(rig.count("veil down"), 1u);
    EXPECT_EQ(rig.windows->made.size(), 1u);

    rig.sitUp();
    rig.loop.advance(5);
    EXPECT_EQ(rig.count("veil up"), 1u);

    rig.slouch(25);
    rig.loop.advance(30);
    EXPECT_EQ(rig.telemetry.events.size(), 2u);
    EXPECT_EQ(rig.count("veil down"), 2u);
    EXPECT_EQ(rig.windows->made.size(), 2u) << "a new episode, new windows";
}

TEST(ScreenVeilControllerTest, AShowDuringALiftTakesItBackWithTheSameWindows)
{
    VeilRig rig;
    rig.veil->start();
    rig.loop.drain();
    rig.veil->preview();
    rig.loop.advance(3.05);
    ASSERT_TRUE(rig.veil->hidePending());
    const auto window = rig.windows->made.at(0);
    EXPECT_EQ(window->coverage(), 0.0);

    rig.veil->preview();
    EXPECT_FALSE(rig.veil->hidePending());
    EXPECT_EQ(rig.windows->made.size(), 1u);
    EXPECT_EQ(window->moves.back().coverage, 0.5);
    EXPECT_EQ(window->moves.back().animation, (VeilAnimation{0.18, Curve::linear}));
    // Longer than the 0.4 s, so a removal still scheduled would have struck by now. The lift was
    // taken back, hence no "veil up" line and no second episode.
    rig.loop.advance(1.0);
    EXPECT_TRUE(window->isShown());
    EXPECT_EQ(rig.count("veil up"), 0u);
    EXPECT_EQ(rig.telemetry.events.size(), 1u);
    EXPECT_EQ(rig.count("veil down"), 1u);
}

TEST(ScreenVeilControllerTest, WindowsMoveWithTheTimingOfTheirDirection)
{
    VeilRig rig;
    // A hold of 6 s makes the delay 2 s. About 8 s of rising at 0.075 a second then give about
    // 0.6, above the target of the smaller drop that follows.
    rig.useThreshold(15, 6);
    startSlouched(rig, 40, 1.0);
    rig.loop.advance(10.05);
    const auto window = rig.windows->made.at(0);
    ASSERT_GT(rig.coverage(), 0.5);
    EXPECT_EQ(window->moves.back().animation, (VeilAnimation{0.18, Curve::linear})) << "rising";

    // 20 degrees are still 5 past the threshold, so the veil sinks to a lower target and is not
    // lifted.
    rig.readings->dropValue = 20.0;
    rig.loop.advance(0.1);
    EXPECT_EQ(window->moves.back().animation, (VeilAnimation{0.18, Curve::easeOut})) << "receding";

    AccessibilityOptions::shared().reduceMotion = true;
    rig.loop.advance(0.1);
    EXPECT_EQ(window->moves.back().animation.duration, 0.0) << "Reduce Motion";
    // Below the threshold: one second empties the veil, but the 0.4 s until removal are not yet
    // over when it is checked.
    rig.readings->dropValue = 10.0;
    rig.loop.advance(1.0);
    EXPECT_EQ(window->moves.back().coverage, 0.0);
    EXPECT_EQ(window->moves.back().animation.duration, 0.0) << "Reduce Motion fades at once";
    // ...and yet removes the window 0.4 s later, like a fade.
    EXPECT_TRUE(rig.veil->hidePending());
    rig.loop.advance(0.5);
    EXPECT_FALSE(window->isShown());
}

TEST(ScreenVeilControllerTest, ScreensChangingWhileUpGetWindowsAtTheCoverage)
{
    VeilRig rig;
    rig.veil->start();
    rig.loop.drain();
    rig.veil->preview();
    const auto first = rig.windows->made.at(0);

    rig.screens->list.push_back(screenAt(1920, 2560, 1440));
    rig.screens->emitScreensChanged();
    // One old window and two new ones: the change replaces the window of the screen that stayed as
    // well.
    ASSERT_EQ(rig.windows->made.size(), 3u);
    EXPECT_FALSE(first->isShown());
    for (std::size_t i = 1; i < 3; ++i) {
        const auto& window = rig.windows->made[i];
        EXPECT_TRUE(window->isShown());
        EXPECT_EQ(window->screen, rig.screens->list[i - 1]);
        // A replacement gets the current coverage in a single move with the default animation, so
        // the veil does not rise anew.
        ASSERT_EQ(window->moves.size(), 1u);
        EXPECT_EQ(window->moves[0].coverage, 0.5);
        EXPECT_EQ(window->moves[0].animation, VeilAnimation{});
    }
    EXPECT_EQ(rig.telemetry.events.size(), 1u);
    EXPECT_EQ(rig.count("veil down"), 1u);

    // A screen removed loses its window; one that became empty gets none.
    rig.screens->list = {screenAt(0, 0, 0), screenAt(1920, 2560, 1440)};
    rig.screens->emitScreensChanged();
    EXPECT_EQ(rig.veil->windows().size(), 1u);
    EXPECT_EQ(rig.windows->shownCount(), 1u);

    // While lifting the change waits: the lift removes what is there.
    rig.loop.advance(3.05);
    ASSERT_TRUE(rig.veil->hidePending());
    rig.screens->list.push_back(screenAt(4480));
    rig.screens->emitScreensChanged();
    // Still four, the fourth from the change before: no window is made for a veil on its way out.
    EXPECT_EQ(rig.windows->made.size(), 4u);
    rig.loop.advance(0.5);
    EXPECT_EQ(rig.windows->shownCount(), 0u);
}

// Mended: with no screen that takes a window, each 0.1 s tick "made" the windows again and
// recorded an episode, ten events a second for a veil nobody saw.
TEST(ScreenVeilControllerTest, WithoutAScreenNothingIsMadeOrRecorded)
{
    VeilRig rig;
    rig.screens->list.clear();
    startSlouched(rig, 30);
    rig.loop.advance(20);
    ASSERT_GT(rig.coverage(), 0.3);
    EXPECT_TRUE(rig.windows->made.empty());
    EXPECT_TRUE(rig.telemetry.events.empty());
    EXPECT_EQ(rig.count("veil down"), 0u);

    rig.screens->list = {screenAt(0, 1920, 0)};
    rig.loop.advance(1);
    EXPECT_TRUE(rig.windows->made.empty()) << "a screen without height gets no window";
    EXPECT_TRUE(rig.telemetry.events.empty());

    // A screen that comes back starts the episode the user sees.
    rig.screens->list = {screenAt(0)};
    // No screen change is emitted here. The tick itself tries again while the veil should show and
    // has no window, so 0.1 s is enough.
    rig.loop.advance(0.1);
    EXPECT_EQ(rig.windows->made.size(), 1u);
    EXPECT_EQ(rig.telemetry.events.size(), 1u);
    EXPECT_EQ(rig.count("veil down"), 1u);
}

TEST(ScreenVeilControllerTest, StopResetsAndTakesTheWindowsDownAtOnce)
{
    VeilRig rig;
    startSlouched(rig, 30);
    rig.loop.advance(20);
    // Gives stop() a preview to clear besides the raised model.
    rig.veil->preview();
    const auto window = rig.windows->made.at(0);
    ASSERT_TRUE(rig.veil->isStarted());

    rig.veil->stop();
    EXPECT_FALSE(rig.veil->isStarted());
    EXPECT_FALSE(rig.veil->clockRuns());
    EXPECT_EQ(rig.veil->model(), VeilModel{});
    EXPECT_FALSE(rig.veil->previewUntil());
    EXPECT_FALSE(window->isShown());
    EXPECT_TRUE(rig.veil->windows().empty());
    EXPECT_EQ(rig.screens->screensChangedObservers(), 0u);

    // Stopped: the posture and the setting move nothing.
    rig.settings.setVeilEnabled(false);
    rig.readings->stateValue = PostureState::upright;
    rig.slouch(35);
    rig.loop.advance(30);
    EXPECT_EQ(rig.loop.activeTimers(), 0u);
    EXPECT_EQ(rig.windows->made.size(), 1u);
    EXPECT_EQ(rig.count("veil up"), 0u) << "no fade, no log";

    // It can start again.
    rig.settings.setVeilEnabled(true);
    // The second start must not add another observer. The posture is still slouched, so the veil
    // comes up again with a new window.
    rig.veil->start();
    rig.veil->start();
    EXPECT_EQ(rig.screens->screensChangedObservers(), 1u);
    rig.loop.advance(30);
    EXPECT_EQ(rig.windows->made.size(), 2u);
}

TEST(ScreenVeilControllerTest, AStopDuringALiftLeavesTheLiftToFinish)
{
    VeilRig rig;
    rig.veil->preview();
    rig.loop.advance(3.05);
    ASSERT_TRUE(rig.veil->hidePending());
    const auto window = rig.windows->made.at(0);
    // stop() takes the window down itself but does not cancel the pending removal, which later
    // orders it out a second time and clears hidePending().
    rig.veil->stop();
    EXPECT_FALSE(window->isShown());
    EXPECT_TRUE(rig.veil->hidePending());
    rig.loop.advance(0.5);
    EXPECT_FALSE(rig.veil->hidePending());
    EXPECT_EQ(window->outs, 2) << "ordering out twice is harmless";
}

TEST(ScreenVeilControllerTest, AGoneControllerLeavesNoWindowOrTimer)
{
    VeilRig rig;
    startSlouched(rig, 30);
    rig.loop.advance(20);
    rig.sitUp();
    // Long enough to empty the veil, but within the 0.4 s before removal, so the controller is
    // destroyed with a lift pending.
    rig.loop.advance(1.05);
    ASSERT_TRUE(rig.veil->hidePending());
    const auto window = rig.windows->made.at(0);
    rig.veil.reset();
    EXPECT_FALSE(window->isShown());
    EXPECT_EQ(rig.loop.activeTimers(), 0u);
    // Sets off the screen, setting and time sources once more. No expectation follows: a callback
    // left behind would run into the destroyed controller.
    rig.screens->emitScreensChanged();
    rig.settings.setVeilEnabled(false);
    rig.loop.advance(5);
}

} // namespace
} // namespace nulva
