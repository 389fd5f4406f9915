/*
 * Drives launch, quit, tear-down and the user's answers through an AppRig and compares the calls
 * it recorded, in order, with literal lists. take() hands over the record so far and starts a new
 * one, so a bare take() discards the steps a test is not about. Work queued on the rig's loop runs
 * only when the test drains or advances it, which lets a test look at the state before and after
 * an answer arrives.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppRig.h"
#include "nudges/BreakScheduler.h"
#include "posture/PostureEngine.h"

// The shell's sequences again, with the real break scheduler and notifier: what they do to the
// notification centre is part of each sequence.

namespace nulva::test {
namespace {

// The centre's delegate and categories appear where the recording doubles would log the notifier's
// attachment and the scheduler's start. The real scheduler logs nothing on starting, so the
// install test asks isStarted() as well.
const Record installStepsWithRealBreaks = {
    "log: engine started",
    "meeting.start",
    "statusItem.make",
    "notifier.make",
    "center.setDelegate",
    "center.setCategories NULVA_BREAK,NULVA_WEEKLY",
    "veil.start",
    "sound.start",
    "digest.start",
    "widget.start",
    "log: App UI installed",
};

// The requests are withdrawn before the delegate and the categories are taken away. The last entry
// ends in a blank because no category follows it.
const Record detachSteps = {
    "center.removeDelivered nulva.break",
    "center.removePending nulva.break",
    "center.removeDelivered nulva.weekly",
    "center.removeAllPending",
    "center.setDelegate none",
    "center.setCategories ",
};

BreakScheduler& scheduler(AppRig& rig)
{
    // The cast to a reference throws std::bad_cast when the rig was built without realBreaks, so
    // this helper needs the options from real().
    return dynamic_cast<BreakScheduler&>(rig.environment->breaks());
}

AppRig::Options real()
{
    AppRig::Options options;
    options.realBreaks = true;
    return options;
}

TEST(AppDelegateRealBreaksTest, InstallRegistersTheCategoriesAndStartsTheScheduler)
{
    AppRig rig(real());
    rig.launch();
    const Record record = rig.take();
    // The steps before the engine's start are left out; the comparison runs from this entry to the
    // end, so an extra step after the reveal would fail it too.
    const auto install = std::find(record.begin(), record.end(), "log: engine started");
    ASSERT_NE(install, record.end());
    EXPECT_EQ(Record(install, record.end()), concat({installStepsWithRealBreaks, {"reveal"}}));
    EXPECT_TRUE(scheduler(rig).isStarted());
    EXPECT_NE(rig.center.delegate, nullptr);
}

TEST(AppDelegateRealBreaksTest, QuitWithdrawsThroughTheCentreThenTearsDown)
{
    AppRig rig(real());
    rig.launch();
    rig.take();

    rig.application.terminate();
    // The loop has not run yet, so this is only what quitting does at once; the tear-down waits
    // for the centre's answer, delivered by the drain below.
    EXPECT_EQ(rig.take(), (Record{"center.removeDelivered nulva.break", "center.removePending nulva.break",
                                  "center.removeDelivered nulva.break,nulva.weekly", "pending.removeAll"}));
    rig.loop.drain();
    // No break was due, so tear-down leaves no statusItem.due(false) entry here, unlike in the
    // next test.
    EXPECT_EQ(rig.take(), concat({{"pending.answered", "exercises.close", "veil.stop", "sound.stop", "digest.stop",
                                   "widget.stop", "meeting.stop"},
                                  detachSteps,
                                  {"statusItem.stop", "log: engine stopped", "log: App UI torn down", "exit 0"}}));
    EXPECT_FALSE(scheduler(rig).isStarted());
    EXPECT_EQ(rig.center.delegate, nullptr);
}

// Due: the mark and the telemetry; the scheduler's request reaches the centre. Tear-down
// withdraws it while the callbacks are still wired, and clears them after.
TEST(AppDelegateRealBreaksTest, ADueBreakIsPostedAndTearDownWithdrawsItFirst)
{
    AppRig rig(real());
    rig.launch();
    rig.take();

    // The engine has no headphones here: the due break asks for no notification by itself.
    scheduler(rig).setDue(true);
    scheduler(rig).onNotify(0.8);
    rig.loop.drain();
    EXPECT_EQ(rig.take(), (Record{"statusItem.due(true)", "statusItem.refreshIcon", "telemetry suggestion.shown",
                                  "center.add nulva.break", "telemetry break.notified"}));
    ASSERT_EQ(rig.center.added.size(), 1u);
    EXPECT_EQ(rig.center.added[0].content.categoryIdentifier, "NULVA_BREAK");

    rig.delegate->tearDownAppUI();
    const Record record = rig.take();
    const auto due = std::find(record.begin(), record.end(), "statusItem.due(false)");
    ASSERT_NE(due, record.end());
    EXPECT_EQ(Record(due, due + 5), (Record{"statusItem.due(false)", "statusItem.refreshIcon",
                                            "center.removeDelivered nulva.break", "center.removePending nulva.break",
                                            "meeting.stop"}));
    // The withdraw callback is emptied, but breakInProgress must stay callable after tear-down and
    // answer false.
    EXPECT_FALSE(scheduler(rig).onWithdraw);
    EXPECT_FALSE(scheduler(rig).breakInProgress());
}

TEST(AppDelegateRealBreaksTest, TheUsersAnswersReachTheStatusItemAndTheScheduler)
{
    AppRig rig(real());
    rig.launch();
    scheduler(rig).setDue(true);
    scheduler(rig).onNotify(0.8);
    rig.loop.drain();
    // Only the break has been posted so far; the weekly request is added by hand so that there is
    // one to answer.
    rig.center.added.push_back({"nulva.weekly", {"t", "b", "NULVA_WEEKLY", platform::NotificationSound::none}});
    rig.take();

    ASSERT_TRUE(rig.center.respond("nulva.break", "START"));
    ASSERT_TRUE(rig.center.respond("nulva.weekly", "default"));
    rig.loop.drain();
    EXPECT_EQ(rig.take(), (Record{"statusItem.startBreak", "statusItem.showWeekly"}));

    ASSERT_TRUE(rig.center.respond("nulva.break", "LATER"));
    rig.loop.drain();
    // Putting the break off also clears the due mark and withdraws the notification.
    EXPECT_EQ(rig.take(), (Record{"statusItem.due(false)", "statusItem.refreshIcon", "center.removeDelivered nulva.break",
                                  "center.removePending nulva.break", "telemetry suggestion.later"}));
    // The loop's clock has not moved since the answer, so the snooze is exactly 1200 s, or 20
    // minutes.
    EXPECT_EQ(scheduler(rig).snoozedUntil(), rig.loop.now() + 1200.0);
    // Three answers were given, and each must have called its completion once.
    EXPECT_EQ(rig.center.completions, 3u);

    // The wired callback reads the exercises' session at the time of the call, so a change made
    // after installation shows.
    rig.exercises->session = true;
    EXPECT_TRUE(scheduler(rig).breakInProgress());
}

// The exercise session's call: the engine's own working time and episodes start again.
TEST(AppDelegateRealBreaksTest, ATakenBreakResetsTheEngineAndIsKept)
{
    AppRig rig(real());
    rig.launch();
    PostureEngine& engine = rig.environment->engine();
    // A working time other than zero, so that the reset below can be seen.
    engine.setWorkingSeconds(1500);
    rig.loop.advance(1);

    scheduler(rig).recordBreakTaken();
    EXPECT_EQ(engine.workingSeconds().value(), 0);
    EXPECT_TRUE(engine.recentEpisodes().value().empty());
    // The reset must reach the stored value too, not just the engine's own.
    EXPECT_EQ(rig.defaults.integer(PostureEngine::workingSecondsKey), 0);
    EXPECT_EQ(rig.defaults.date(BreakScheduler::lastRoutineAtKey), rig.loop.now());
}

} // namespace
} // namespace nulva::test
