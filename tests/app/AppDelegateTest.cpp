/*
 * Checks the order in which the application delegate installs, reveals and tears down its UI, and
 * how onboarding, quitting, reopening and URLs steer it. An AppRig supplies doubles that write
 * their calls into one shared record, so the relative order of different services can be compared.
 * take() returns the record and empties it, and time passes only when a test drains or advances
 * the rig's loop. The three step lists are joined with concat to spell out whole sequences, so a
 * step added to the delegate has to be added to its list.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppRig.h"
#include "app/OnboardingGate.h"
#include "exercises/ExerciseCoordinator.h"
#include "exercises/ExerciseSession.h"
#include "platform/foundation/NotificationCenter.h"
#include "posture/HistoryStore.h"
#include "posture/PostureEngine.h"

namespace nulva::test {
namespace {

// These steps come first whether or not onboarding is done; what follows them depends on it.
const Record launchSteps = {
    "launchOrigin.detect",
    "terminationSignal.install",
    "log: launched",
};

// The notifier is made and attached before the scheduler starts. The same list serves a launch, a
// reinstall and the end of onboarding.
const Record installSteps = {
    "log: engine started",
    "meeting.start",
    "statusItem.make",
    "notifier.make",
    "notifier.attach",
    "breaks.start",
    "veil.start",
    "sound.start",
    "digest.start",
    "widget.start",
    "log: App UI installed",
};

// setDue(false) comes before notifier.detach, because clearing a due break withdraws its
// notification through the notifier. The engine stops after the services and the status item.
const Record tearDownSteps = {
    "exercises.close",
    "veil.stop",
    "sound.stop",
    "digest.stop",
    "widget.stop",
    "breaks.cancelSubscriptions",
    "breaks.setDue(false)",
    "meeting.stop",
    "notifier.detach",
    "statusItem.stop",
    "log: engine stopped",
    "log: App UI torn down",
};

TEST(AppDelegateTest, ALaunchWithOnboardingDoneInstallsTheAppUIInOrderAndRevealsOnce)
{
    AppRig rig;
    rig.launch();
    EXPECT_EQ(rig.take(), concat({launchSteps, installSteps, {"reveal"}}));
    EXPECT_TRUE(rig.delegate->appUIInstalled());
    // The pending reveal is used up by the installation, so a later one would not open the popover
    // again.
    EXPECT_FALSE(rig.delegate->pendingPopoverReveal());
    EXPECT_EQ(AppDelegate::shared(), rig.delegate.get());
    // Exactly one policy change is expected; an accessory application has no Dock icon.
    EXPECT_EQ(rig.appPort.policyChanges, std::vector{platform::ActivationPolicy::accessory});
    EXPECT_TRUE(rig.environment->engine().isRunning());
    EXPECT_TRUE(rig.veil->controller().isStarted());
}

// The status item and the notifier are stored only once every service has started.
TEST(AppDelegateTest, TheStatusItemIsStoredOnlyAfterTheServicesStarted)
{
    AppRig rig;
    // Starts as true so that the test fails if the widget's start hook never runs. The widget is
    // the last service to start, so both objects must still be unset at that point.
    bool menuBarDuringStart = true;
    rig.widget->onStart = [&] { menuBarDuringStart = rig.delegate->menuBar() || rig.delegate->breakNotifier(); };
    rig.launch();
    EXPECT_FALSE(menuBarDuringStart);
    EXPECT_NE(rig.delegate->menuBar(), nullptr);
    EXPECT_NE(rig.delegate->breakNotifier(), nullptr);
}

TEST(AppDelegateTest, QuitTearsDownInOrderOnceTheCentreHasAnswered)
{
    AppRig rig;
    rig.launch();
    rig.take();

    rig.application.terminate();
    // Taken before the loop runs: the requests are withdrawn at once, while everything else waits
    // for the answer.
    EXPECT_EQ(rig.take(), (Record{"notifier.withdraw", "notifications.removeDelivered nulva.break,nulva.weekly",
                                  "pending.removeAll"}));
    EXPECT_TRUE(rig.delegate->appUIInstalled()) << "nothing is torn down before the answer";

    rig.loop.drain();
    // The drain delivers the centre's answer, which sets off the whole tear-down; the exit comes
    // last, so no step is cut short by it.
    EXPECT_EQ(rig.take(), concat({{"pending.answered"}, tearDownSteps, {"exit 0"}}));
    EXPECT_FALSE(rig.delegate->appUIInstalled());
    EXPECT_EQ(rig.delegate->menuBar(), nullptr);
    EXPECT_FALSE(rig.environment->engine().isRunning());
    EXPECT_FALSE(rig.veil->controller().isStarted());
}

// A due break is withdrawn by the scheduler's own setDue(false) while onWithdraw is wired.
TEST(AppDelegateTest, TearDownWithdrawsADueBreakBeforeTheCallbacksAreCleared)
{
    AppRig rig;
    rig.launch();
    rig.breaks->setDue(true);
    rig.take();

    rig.delegate->tearDownAppUI();
    const Record record = rig.take();
    const auto setDue = std::find(record.begin(), record.end(), "breaks.setDue(false)");
    ASSERT_NE(setDue, record.end());
    // The three entries right after setDue(false) show that the due and withdraw callbacks were
    // still wired when the mark was cleared.
    EXPECT_EQ(*(setDue + 1), "statusItem.due(false)");
    EXPECT_EQ(*(setDue + 2), "statusItem.refreshIcon");
    EXPECT_EQ(*(setDue + 3), "notifier.withdraw");
    EXPECT_FALSE(rig.breaks->onWithdraw);
    EXPECT_FALSE(rig.breaks->onDueChange);
    // This callback is not left empty like the other two: it can still be called and answers
    // false.
    EXPECT_FALSE(rig.breaks->breakInProgress());
}

TEST(AppDelegateTest, TheCallbacksReachTheStatusItemNotifierAndScheduler)
{
    AppRig rig;
    rig.launch();
    rig.take();

    // The rig keeps the notifiers it has made; the last one belongs to the current installation.
    RecordingNotifier& notifier = *rig.notifiers.back();
    notifier.onStart();
    notifier.onWeekly();
    rig.breaks->onNotify(0.8);
    notifier.onLater();
    // Each callback leads to one entry, in the order of the calls: the first two go to the status
    // item, onNotify to the notifier and onLater to the scheduler's snooze.
    EXPECT_EQ(rig.take(),
              (Record{"statusItem.startBreak", "statusItem.showWeekly", "notifier.post", "breaks.snoozeBreak"}));

    rig.exercises->session = true;
    EXPECT_TRUE(rig.breaks->breakInProgress());
}

// The real coordinator: a break running at tear-down is closed and its steps recorded.
TEST(AppDelegateTest, TearDownClosesARunningBreakAndRecordsIt)
{
    AppRig rig(AppRig::Options{.realExercises = true});
    rig.launch();
    ExerciseCoordinating& exercises = rig.environment->exercises();
    exercises.start();
    // No headphones: the steps run by the clock; the first is done after 3 + 2 + 3 s.
    rig.loop.advance(8.2);
    const auto session = rig.environment->exerciseCoordinator()->session().value();
    // The 8.2 s are just past the 3 + 2 + 3 = 8 s of the first step, so one step counts as done
    // and the session is still running when it is torn down.
    ASSERT_EQ(session->repsDone().value(), 1);

    rig.delegate->tearDownAppUI();
    EXPECT_FALSE(exercises.hasSession());
    EXPECT_FALSE(session->isActive());
    EXPECT_FALSE(rig.environment->engine().exerciseProgress().value());
    const auto& routines = rig.environment->history().today().value().routines;
    ASSERT_EQ(routines.size(), 1u);
    EXPECT_EQ(routines[0].repsDone, 1);
    // The loop does not run between the tear-down and this check, so a write put off to a later
    // turn would not be found.
    const HistoryStore& history = rig.environment->history();
    EXPECT_TRUE(std::filesystem::exists(history.directory() / (history.calendar().dayKey(rig.loop.now()) + ".json")))
        << "written at once";
}

TEST(AppDelegateTest, InstallingTwiceDoesNothingAndAReinstallReusesTheServices)
{
    AppRig rig;
    rig.launch();
    // Kept to compare with the engine after the reinstall: tear-down stops the services but does
    // not replace them.
    PostureEngine* engine = &rig.environment->engine();
    rig.take();

    rig.delegate->installAppUI();
    EXPECT_TRUE(rig.take().empty());

    rig.delegate->tearDownAppUI();
    rig.delegate->installAppUI();
    EXPECT_EQ(rig.take(), concat({tearDownSteps, installSteps}));
    EXPECT_EQ(&rig.environment->engine(), engine);
    // The status item, unlike the engine, is made anew for each installation.
    EXPECT_EQ(rig.statusItems.size(), 2u);
}

// The real slouch sound in its slot: it watches the posture only while the App UI is
// installed, and the settings' preview plays through the slot.
TEST(AppDelegateTest, TheSlouchSoundWatchesWhileInstalledAndPreviewsThroughItsSlot)
{
    AppRig rig;
    ASSERT_NE(rig.sound, nullptr);
    // Building the environment alone must not start the watch.
    EXPECT_FALSE(rig.sound->sound().isStarted());
    rig.launch();
    EXPECT_TRUE(rig.sound->sound().isStarted());

    PostureSettings& settings = rig.environment->settings();
    settings.setSlouchSoundChoice(SlouchSoundChoice::nulvaTone);
    rig.environment->sound().play();
    // The choice is read when play() is called: the tone goes to the playback, and after the
    // change below the same call goes to speech.
    EXPECT_EQ(rig.soundPlayback->cues().size(), 1u);
    settings.setSlouchSoundChoice(SlouchSoundChoice::voice);
    rig.environment->sound().play();
    ASSERT_EQ(rig.speech->spoken().size(), 1u);
    // Speaking the bare key would mean that no text was found for it.
    EXPECT_NE(rig.speech->spoken()[0].utterance.text, "sound.voice.cue");

    rig.delegate->tearDownAppUI();
    EXPECT_FALSE(rig.sound->sound().isStarted());
    rig.delegate->installAppUI();
    EXPECT_TRUE(rig.sound->sound().isStarted());
}

TEST(AppDelegateTest, TearDownWhileNotInstalledOnlyClosesTheSettingsWindow)
{
    AppRig rig;
    // The settings window can be open without the App UI. Closing it is then the only entry; none
    // of the tear-down steps may run.
    rig.settings.window = true;
    rig.delegate->tearDownAppUI();
    EXPECT_EQ(rig.take(), (Record{"settings.close"}));
}

// First launch: the gate's first false is delivered once; completion then installs inside
// the notification, before the window's dismissal, and nothing reveals a second time.
TEST(AppDelegateTest, AFirstLaunchWaitsForOnboardingAndInstallsInsideItsCompletion)
{
    AppRig rig(AppRig::Options{.onboarded = false});
    rig.settings.window = true;
    rig.launch();
    // Without onboarding nothing is installed. An open settings window is closed and the widget's
    // snapshot is removed before its reload.
    EXPECT_EQ(rig.take(), concat({launchSteps, {"onboarding.show", "settings.close", "widget.removeSnapshotFile",
                                                "widget.reload NulvaWidget"}}));
    EXPECT_FALSE(rig.delegate->appUIInstalled());
    EXPECT_FALSE(rig.delegate->pendingPopoverReveal());
    ASSERT_NE(rig.delegate->onboarding(), nullptr);

    rig.onboarding->finish();
    // The install steps stand before beforeDismiss, so the status item exists by the time the
    // popover is run. No "reveal" entry appears, as the popover is opened by the onboarding's own
    // step.
    EXPECT_EQ(rig.take(), concat({installSteps, {"onboarding.beforeDismiss", "statusItem.runAroundPopover",
                                                 "onboarding.closed"}}));
    EXPECT_EQ(rig.delegate->onboarding(), nullptr);

    // The same result again changes nothing.
    platform::NotificationCenter::defaultCenter().post(onboardingCompletedNotification);
    // Anything the repeated notification had queued would run here and show in the record.
    rig.loop.drain();
    EXPECT_TRUE(rig.take().empty());
}

TEST(AppDelegateTest, OnboardingIsShownOnlyOnceAndNotWhenCompleted)
{
    // The method is called without a launch, so the record holds nothing but its own effect.
    AppRig rig(AppRig::Options{.onboarded = false});
    rig.delegate->showOnboardingIfNeeded();
    rig.delegate->showOnboardingIfNeeded();
    EXPECT_EQ(rig.take(), (Record{"onboarding.show"}));

    AppRig done;
    done.delegate->showOnboardingIfNeeded();
    EXPECT_TRUE(done.take().empty());
}

TEST(AppDelegateTest, PopoverRevealDecision)
{
    // Three things each prevent the reveal: unfinished onboarding, a login launch, and an argument
    // equal to --ui-test. The comparison is exact and case-sensitive, so --ui-test=1 and --UI-TEST
    // leave the reveal on.
    const struct {
        bool onboarded;
        bool loginLaunch;
        std::vector<std::string> arguments;
        bool reveal;
    } rows[] = {
        {true, false, {"nulva"}, true},
        {true, false, {"nulva", "--ui-test"}, false},
        {true, false, {"nulva", "--ui-test=1"}, true}, // an exact element only
        {true, false, {"nulva", "--UI-TEST"}, true},
        {true, true, {"nulva"}, false},
        {false, false, {"nulva"}, false},
    };
    for (const auto& row : rows) {
        // Each row gets a rig of its own, so no decision carries over. Without a launch, nothing
        // uses up the flag before it is read.
        AppRig rig(AppRig::Options{.onboarded = row.onboarded, .loginLaunch = row.loginLaunch,
                                   .arguments = row.arguments});
        rig.delegate->decidePopoverReveal();
        EXPECT_EQ(rig.delegate->pendingPopoverReveal(), row.reveal) << testing::PrintToString(row.arguments);
    }
}

TEST(AppDelegateTest, WithoutAButtonNoRevealHappens)
{
    AppRig rig(AppRig::Options{.statusButton = false});
    rig.launch();
    const Record record = rig.take();
    // The App UI is installed here, yet with no button to open the popover from, both the launch
    // and the reopening pass without a reveal.
    EXPECT_EQ(std::count(record.begin(), record.end(), "reveal"), 0);
    EXPECT_TRUE(rig.delegate->applicationShouldHandleReopen(false));
    EXPECT_TRUE(rig.take().empty());
}

TEST(AppDelegateTest, ReopenRevealsOnlyWhileInstalledAndAlwaysAnswersTrue)
{
    AppRig rig(AppRig::Options{.onboarded = false});
    EXPECT_TRUE(rig.delegate->applicationShouldHandleReopen(false));
    EXPECT_TRUE(rig.take().empty());

    AppRig installed;
    installed.launch();
    installed.take();
    // Visible windows make no difference: once installed, reopening reveals with true as well.
    installed.application.reopen(true);
    EXPECT_EQ(installed.take(), (Record{"reveal"}));
    EXPECT_FALSE(installed.delegate->applicationShouldTerminateAfterLastWindowClosed());
}

TEST(AppDelegateTest, AURLOfTheOwnSchemeRevealsOnlyOnceInstalled)
{
    AppRig rig(AppRig::Options{.onboarded = false});
    rig.launch();
    rig.take();
    rig.delegate->urlRouter()->handleGetURLEvent(std::string("nulva://open"));
    EXPECT_TRUE(rig.take().empty());

    rig.onboarding->finish();
    rig.take();
    // The scheme matches in any case, and the host, path and query play no part.
    rig.delegate->urlRouter()->handleGetURLEvent(std::string("NULVA://anything/at?all"));
    EXPECT_EQ(rig.take(), (Record{"reveal"}));
}

TEST(AppDelegateTest, QuitBeforeOnboardingTerminatesAtOnceAndWithdrawsNothing)
{
    AppRig rig(AppRig::Options{.onboarded = false});
    rig.launch();
    rig.take();
    rig.application.terminate();
    // No drain is needed: without an App UI there is no answer to wait for, so the exit comes
    // within the request itself.
    EXPECT_EQ(rig.take(), (Record{"exit 0"}));
}

// Times are in seconds from the quit request. An answerAfter of nullopt is a centre that never
// answers.
struct QuitTiming {
    std::optional<double> answerAfter;
    double replyAt;
};

class QuitTimingTest : public testing::TestWithParam<QuitTiming> {};

std::string quitTimingName(const testing::TestParamInfo<QuitTiming>& info)
{
    // The names are matched by position to the values in INSTANTIATE_TEST_SUITE_P below; a value
    // added there needs a name here at the same place.
    static const char* const names[] = {"AtOnce", "Late", "Never", "AfterTheLimit"};
    return names[info.index];
}

// The reply comes with the centre's answer, and at the latest 2.0 s after the request.
TEST_P(QuitTimingTest, TheReplyComesWithTheAnswerOrAfterTwoSeconds)
{
    AppRig rig;
    rig.pending.answerAfter = GetParam().answerAfter;
    rig.launch();
    const double start = rig.loop.uptime();
    rig.application.terminate();

    // The 10 s bound ends the loop even if no reply ever comes; the assertion after it then fails
    // instead of the test hanging.
    while (rig.exits.empty() && rig.loop.uptime() - start < 10)
        rig.loop.advance(0.05);
    ASSERT_EQ(rig.exits.size(), 1u);
    // The exit is noticed only after a whole step of 0.05 s, so the measured time can be one step
    // late. An immediate answer is seen at 0.05 s, just inside the tolerance of 0.051.
    EXPECT_NEAR(rig.loop.uptime() - start, GetParam().replyAt, 0.051);

    // An answer due at 3.0 s arrives here, after the reply at 2.0 s, and must not cause a second
    // exit.
    rig.loop.advance(5);
    EXPECT_EQ(rig.exits.size(), 1u);
}

// The expected time is the smaller of the answer's delay and 2.0 s: 1.2 stays 1.2, while 3.0 and
// no answer at all both give 2.0.
INSTANTIATE_TEST_SUITE_P(Centres, QuitTimingTest,
                         testing::Values(QuitTiming{0.0, 0.0}, QuitTiming{1.2, 1.2}, QuitTiming{std::nullopt, 2.0},
                                         QuitTiming{3.0, 2.0}),
                         quitTimingName);

TEST(AppDelegateTest, ASecondQuitRequestWhileWaitingIsAbsorbed)
{
    AppRig rig;
    // With no answer coming, only the time limit ends the wait, which leaves room for further
    // requests during it.
    rig.pending.answerAfter = std::nullopt;
    rig.launch();
    rig.take();

    rig.application.terminate();
    rig.application.terminate();
    rig.loop.advance(1.0);
    rig.application.terminate();
    const Record waiting = rig.take();
    EXPECT_EQ(std::count(waiting.begin(), waiting.end(), "notifier.withdraw"), 1);
    EXPECT_EQ(std::count(waiting.begin(), waiting.end(), "pending.removeAll"), 1);

    // 1.0 + 1.5 = 2.5 s is past the 2.0 s limit of the first request, so the next request arrives
    // after the tear-down and must not repeat it.
    rig.loop.advance(1.5);
    rig.application.terminate();
    rig.loop.advance(3);
    const Record after = rig.take();
    EXPECT_EQ(std::count(after.begin(), after.end(), "log: App UI torn down"), 1);
    // The braces make a vector with one element, exit code 0, not an empty one.
    EXPECT_EQ(rig.exits, std::vector{0});
}

// The environment builds everything and starts nothing.
TEST(AppDelegateTest, TheEnvironmentArmsNoTimerAndPostsNothingOfItsOwn)
{
    // launch() is not called, so whatever is found below comes from construction alone.
    AppRig rig;
    EXPECT_EQ(rig.loop.activeTimers(), 0u);
    EXPECT_TRUE(rig.take().empty());
    EXPECT_FALSE(rig.environment->engine().isRunning());
    // Only the notification centre's own first refresh is queued.
    EXPECT_EQ(rig.loop.pendingTasks(), 1u);
}

} // namespace
} // namespace nulva::test
