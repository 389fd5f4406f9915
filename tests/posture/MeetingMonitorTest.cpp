/*
 * Drives a meeting monitor with a fake workspace and virtual time, and checks when it reports a
 * reason to be quiet: a listed call application in front, or a window of the front application
 * that fills a screen. The monitor evaluates at its start, on activations and on a three-second
 * poll; changes of the settings or of the installed applications queue an evaluation for the next
 * turn of the loop, so tests drain the loop before they look. The fixture records each later value
 * of the reason and the log lines, which lets tests tell a repeated assignment from a real change.
 * Two tables check the matching of applications and of window sizes row by row.
 */
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/workspace/FakeWorkspace.h"
#include "posture/InstalledApplicationsIndex.h"
#include "posture/InstalledApplicationsSource.h"
#include "posture/MeetingMonitor.h"
#include "posture/PostureSettings.h"
#include "tests/support/TempFolder.h"

namespace nulva {
namespace {

using platform::RunningApplication;
using platform::WindowBounds;
using platform::WindowDescription;
using Reason = MeetingMonitor::Reason;

// An application whose window tells no WM_CLASS unless given.
RunningApplication application(int pid, std::optional<std::string> id, std::optional<std::string> name,
                               std::optional<std::string> instance = std::nullopt,
                               std::optional<std::string> windowClass = std::nullopt)
{
    return {pid, std::move(id), std::move(name), std::move(instance), std::move(windowClass)};
}

// The fake workspace and the nulva application below share this id; that is how the monitor can
// tell its own application in front from another one.
constexpr int ownPid = 100;
const RunningApplication zoom = application(200, "us.zoom.xos", "zoom.us");
const RunningApplication browser = application(300, "org.mozilla.firefox", "Firefox");
const RunningApplication nulva = application(ownPid, "studio.quorvale.Nulva", "Nulva");
const RunningApplication unnamedTeams = application(500, "com.microsoft.teams2", std::nullopt);
const RunningApplication noIdentifier = application(600, std::nullopt, "xterm");
// A call program whose desktop-file id is not its window class.
const RunningApplication caller = application(800, "CallerApp", "CallerApp", "callerapp", "CallerApp");

std::string desktopEntry(const std::string& name, const std::string& extra = "")
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
}

// The installed applications as a worker would hand them over: refresh() is only counted,
// a new index is published when the test says.
class ScriptedInstalledApplications final : public InstalledApplicationsSource {
public:
    const platform::Published<std::shared_ptr<const InstalledApplicationsIndex>>& index() const override
    {
        return m_index;
    }
    void refresh() override { ++refreshes; }
    // Publishes a whole new index and leaves the earlier one untouched, so a reader that still
    // holds the old pointer keeps a consistent view.
    void handOver(InstalledApplicationsIndex index)
    {
        m_index = std::make_shared<const InstalledApplicationsIndex>(std::move(index));
    }

    int refreshes = 0;

private:
    // Starts with an empty index and not with null, as before a first scan: a stored id then has
    // no entry to give it a window class.
    platform::Published<std::shared_ptr<const InstalledApplicationsIndex>> m_index{
        std::make_shared<const InstalledApplicationsIndex>()};
};

// A window at the origin with the value types the monitor expects: a 32-bit owner and a 64-bit
// layer. The types matter, since a description with an owner of another integer width is not
// counted; layer 0 is the one that can be full screen.
WindowDescription window(std::int32_t pid, double width, double height, std::int64_t layer = 0)
{
    return {
        {platform::windowOwnerPIDKey, pid},
        {platform::windowLayerKey, layer},
        {platform::windowBoundsKey, WindowBounds{0, 0, width, height}},
    };
}

// Sets up one monitor on a single screen of 1440 by 900 with a top inset of 25. The monitor is
// built but not started, so a test can arrange settings, windows and the front application first.
// The loop, settings and workspace are declared before the monitor and so outlive it.
class MeetingMonitorTest : public testing::Test {
protected:
    MeetingMonitorTest()
    {
        workspace->setScreens({platform::Screen{0, 0, 1440, 900, 25}});
        // A new subscription first receives the current value; dropping it leaves in published
        // just what the monitor assigns afterwards.
        m_subscription = monitor.reason.publisher().dropFirst().sink(
            [this](const std::optional<Reason>& reason) { published.push_back(reason); });
    }

    platform::VirtualRunLoop loop;
    platform::CapturingLogSink log;
    platform::UserDefaults defaults;
    PostureSettings settings{defaults};
    std::shared_ptr<platform::FakeWorkspace> workspace = std::make_shared<platform::FakeWorkspace>(ownPid);
    MeetingMonitor monitor{settings, workspace};
    std::vector<std::optional<Reason>> published;

private:
    // Declared last and so destroyed first: the sink writes to published, which must still exist
    // while the subscription does.
    platform::AnyCancellable m_subscription;
};

// A window names itself: its name reaches the log quoted, never as a line of its own.
TEST_F(MeetingMonitorTest, TheCallsNameIsQuotedInTheLog)
{
    monitor.start();
    // The name holds a real newline. Written raw, its second half would look like a log line of
    // the monitor's own; the log must show a backslash and an n instead.
    workspace->activate(application(210, "us.zoom.xos", "zoom\nquiet: forged"));
    EXPECT_TRUE(log.contains("quiet: call \"zoom\\nquiet: forged\""));
}

TEST_F(MeetingMonitorTest, ACallApplicationInFrontIsACallUntilAnotherComesToTheFront)
{
    monitor.start();
    workspace->activate(zoom);
    EXPECT_EQ(monitor.reason.value(), Reason::call("zoom.us"));
    EXPECT_TRUE(log.contains("quiet: call \"zoom.us\""));

    workspace->activate(browser);
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
    EXPECT_TRUE(log.contains("quiet: none"));
    // One value for the call and one for its end. The start with nothing in front adds none, as
    // the reason was already empty.
    EXPECT_EQ(published.size(), 2u);
}

TEST_F(MeetingMonitorTest, TheDefaultListKnowsTheCallApplicationsOfThisPlatform)
{
    monitor.start();
    for (const char* identifier : {"zoom", "us.zoom.Zoom", "teams-for-linux", "com.github.IsmaelMartinez.teams_for_linux", "Webex"}) {
        SCOPED_TRACE(identifier);
        workspace->activate(application(700, identifier, "Call"));
        EXPECT_EQ(monitor.reason.value(), Reason::call("Call"));
        // Ends the call before the next identifier. Every row uses the name Call, so without this
        // a reason left from the row before would pass for a match.
        workspace->activate(browser);
    }
}

// One row: the stored ids, the application in front, and whether the two together make it a quiet
// one.
struct QuietAppCase {
    std::string name;
    platform::StringList stored;
    RunningApplication front;
    bool quiet;
};

// The stored ids as "Add…" keeps them against what the workspace tells of the front window.
TEST(MeetingMonitorQuietAppsTest, AStoredIdOrItsEntrysWindowClassNamesTheWindowWithoutRegardToCase)
{
    test::TempFolder folder;
    folder.write("org.example.Caller.desktop", desktopEntry("Caller", "StartupWMClass=CallerApp\n"));
    folder.write("org.example.Plain.desktop", desktopEntry("Plain"));
    folder.write("us.zoom.Zoom.desktop", desktopEntry("Zoom", "StartupWMClass=zoom\n"));
    // NoDisplay keeps this entry out of the index, so the stored id hidden cannot be turned into
    // the window class HiddenApp.
    folder.write("hidden.desktop", desktopEntry("Hidden", "NoDisplay=true\nStartupWMClass=HiddenApp\n"));
    const InstalledApplicationsIndex installed = InstalledApplicationsIndex::scan({folder.path()}, "en");

    // A stored id is compared directly with the identifier and the window's instance, and through
    // its entry with the window class. For the third row, org.example.Caller equals nothing the
    // window tells, but its entry says StartupWMClass=CallerApp, which is the window's class.
    // Empty strings match nothing, even one another, and an application without an identifier is
    // not quiet although its instance would fit.
    const std::vector<QuietAppCase> cases = {
        {"the id is the application's", {"org.example.Caller"}, application(1, "org.example.Caller", "Caller"), true},
        {"the id in another case", {"ZOOM"}, application(1, "zoom", "Zoom"), true},
        {"the entry's window class is the window's class", {"org.example.Caller"}, caller, true},
        {"the entry's window class is the window's instance", {"org.example.Caller"},
         application(1, "org.example.Other", "Other", "callerapp", "Other"), true},
        {"the entry's window class in another case", {"org.example.Caller"},
         application(1, "CALLERAPP", "Caller", std::nullopt, "CALLERAPP"), true},
        {"the id is the window's instance", {"zoom"}, application(1, "Zoom", "Zoom", "zoom", "Zoom"), true},
        {"a flatpak id through its entry", {"us.zoom.Zoom"}, application(1, "zoom", "Zoom", "zoom", "zoom"), true},
        {"an entry without a window class", {"org.example.Plain"}, application(1, "plain", "Plain", "plain", "Plain"), false},
        {"an entry the menus do not show", {"hidden"}, application(1, "HiddenApp", "Hidden", "hiddenapp", "HiddenApp"), false},
        {"no entry of the id", {"org.example.Missing"}, caller, false},
        {"another application", {"org.example.Caller"}, browser, false},
        {"an empty stored id", {""}, application(1, "x", "X", "", ""), false},
        {"an application without an identifier", {"callerapp"},
         application(1, std::nullopt, std::nullopt, "callerapp", std::nullopt), false},
        {"the first of several", {"com.apple.FaceTime", "org.example.Caller"}, caller, true},
    };
    for (const QuietAppCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeetingMonitor::isQuietApp(c.stored, c.front, &installed), c.quiet);
    }
    EXPECT_FALSE(MeetingMonitor::isQuietApp({"org.example.Caller"}, caller, nullptr)) << "no index: the ids alone";
    // Without an index the id still matches the window itself: callerapp is its instance, and its
    // identifier but for the case.
    EXPECT_TRUE(MeetingMonitor::isQuietApp({"callerapp"}, caller, nullptr));
}

// The pane stores org.example.Caller; its window says CallerApp. The entry arrives from the
// worker after the start, and a call through it lasts while Nulva is in front.
TEST_F(MeetingMonitorTest, AnAddedEntryQuietsItsWindowOnceItsIndexIsHandedOver)
{
    test::TempFolder folder;
    folder.write("org.example.Caller.desktop", desktopEntry("Caller", "StartupWMClass=CallerApp\n"));
    ScriptedInstalledApplications installed;
    // A second monitor on the same settings and workspace. The fixture's own one is not started
    // here, so it takes no part and the refreshes counted belong to this one.
    MeetingMonitor subject(settings, workspace, &installed);
    settings.setQuietApps({"us.zoom.xos", "org.example.Caller"});
    workspace->activate(caller);
    // The caller came to the front before anything was observed, so it is found by the evaluation
    // the start makes itself, not by an activation.
    subject.start();
    EXPECT_EQ(installed.refreshes, 2) << "at the start, and for a new application in front";
    EXPECT_EQ(subject.reason.value(), std::nullopt);

    installed.handOver(InstalledApplicationsIndex::scan({folder.path()}, "en"));
    EXPECT_EQ(subject.reason.value(), std::nullopt) << "evaluated on the next turn";
    // Runs the queued evaluation. It now finds CallerApp through the entry of org.example.Caller,
    // with no new activation needed.
    loop.drain();
    EXPECT_EQ(subject.reason.value(), Reason::call("CallerApp"));
    EXPECT_TRUE(log.contains("quiet: call \"CallerApp\""));

    workspace->activate(nulva);
    // Nine seconds cover three polls, each of which finds this application in front and has to
    // keep the call.
    loop.advance(9);
    EXPECT_EQ(subject.reason.value(), Reason::call("CallerApp")) << "the call application still runs";
    // Quitting alone does not end the call at once here; the next poll, at most three seconds
    // later, finds the process gone.
    workspace->quit(caller.processIdentifier);
    loop.advance(3);
    EXPECT_EQ(subject.reason.value(), std::nullopt);

    workspace->activate(browser);
    workspace->activate(zoom);
    workspace->activate(browser);
    EXPECT_EQ(installed.refreshes, 3) << "once for each application not seen in front before";
}

TEST_F(MeetingMonitorTest, ACallApplicationWithoutANameIsNamedByItsIdentifier)
{
    monitor.start();
    workspace->activate(unnamedTeams);
    EXPECT_EQ(monitor.reason.value(), Reason::call("com.microsoft.teams2"));
}

TEST_F(MeetingMonitorTest, ThePollNoticesAFrontApplicationWithoutAnActivation)
{
    monitor.start();
    // Changes what the workspace answers without telling the observers, unlike activate(), so the
    // poll is left as the way to notice it.
    workspace->setFrontmost(zoom);
    loop.advance(2.9);
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
    // Completes the three seconds of the poll interval; at 2.9 seconds no poll had run yet.
    loop.advance(0.1);
    EXPECT_EQ(monitor.reason.value(), Reason::call("zoom.us"));
}

TEST_F(MeetingMonitorTest, ClickingIntoThisAppKeepsTheCallWhileTheCallApplicationRuns)
{
    monitor.start();
    workspace->activate(zoom);
    workspace->activate(nulva);
    loop.advance(30);
    EXPECT_EQ(monitor.reason.value(), Reason::call("zoom.us"));
    // Ten polls confirmed the call, yet the reason was assigned once: an unchanged result is not
    // published again.
    EXPECT_EQ(published.size(), 1u);

    workspace->quit(zoom.processIdentifier);
    loop.advance(3);
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
}

TEST_F(MeetingMonitorTest, ThisAppInFrontDropsACallThatIsNoLongerListed)
{
    monitor.start();
    workspace->activate(zoom);
    workspace->activate(nulva);
    settings.setQuietInCalls(false);
    EXPECT_EQ(monitor.reason.value(), Reason::call("zoom.us")) << "evaluated on the next turn";
    // The call is kept for this application in front on condition that calls still count, so the
    // evaluation drops it although zoom is still running.
    loop.drain();
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
}

TEST_F(MeetingMonitorTest, RemovingTheCallApplicationFromTheListClearsOnTheQueuedEvaluation)
{
    monitor.start();
    workspace->activate(zoom);
    // Replaces the whole list, so the id of the application in front is no longer in it.
    settings.setQuietApps({"com.microsoft.teams2"});
    EXPECT_EQ(monitor.reason.value(), Reason::call("zoom.us"));
    loop.drain();
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
}

TEST_F(MeetingMonitorTest, WithCallsOffACallApplicationPlayingFullScreenIsFullScreen)
{
    settings.setQuietInCalls(false);
    settings.setQuietInFullScreen(true);
    // The window fills the screen and belongs to the call application, so both reasons could
    // apply; with calls off the evaluation goes on to the window sizes.
    workspace->setWindows(std::vector<WindowDescription>{window(zoom.processIdentifier, 1440, 900)});
    monitor.start();
    workspace->activate(zoom);
    EXPECT_EQ(monitor.reason.value(), Reason::fullScreen());
    EXPECT_TRUE(log.contains("quiet: full screen"));
}

TEST_F(MeetingMonitorTest, ACallWinsOverFullScreen)
{
    settings.setQuietInFullScreen(true);
    // The same window as in the test before, but calls are left on. The call is decided first and
    // full screen does not replace it.
    workspace->setWindows(std::vector<WindowDescription>{window(zoom.processIdentifier, 1440, 900)});
    monitor.start();
    workspace->activate(zoom);
    EXPECT_EQ(monitor.reason.value(), Reason::call("zoom.us"));
}

TEST_F(MeetingMonitorTest, FullScreenLastsWhileThisAppIsInFrontUntilTheSettingIsOff)
{
    settings.setQuietInFullScreen(true);
    workspace->setWindows(std::vector<WindowDescription>{window(browser.processIdentifier, 1440, 900)});
    monitor.start();
    workspace->activate(browser);
    ASSERT_EQ(monitor.reason.value(), Reason::fullScreen());

    workspace->activate(nulva);
    // Three polls with this application in front. It has no window in the list, so judging it as
    // the front application would end the reason.
    loop.advance(9);
    EXPECT_EQ(monitor.reason.value(), Reason::fullScreen());

    settings.setQuietInFullScreen(false);
    loop.drain();
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
}

TEST_F(MeetingMonitorTest, NoFrontApplicationOrNoIdentifierIsNeverACall)
{
    // The empty id is in the list on purpose: it must not match an application that has no
    // identifier.
    settings.setQuietApps({"us.zoom.xos", ""});
    monitor.start();
    workspace->activate(zoom);
    // With nothing in front the call ends at once, although zoom has not quit. Keeping a call is
    // reserved for this application being in front.
    workspace->activate(std::nullopt);
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
    workspace->activate(noIdentifier);
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
}

// One row of the size table; windows without a value means that the workspace gives no window list
// at all.
struct WindowCase {
    std::string name;
    std::optional<std::vector<WindowDescription>> windows;
    bool fullScreen;
};

TEST_F(MeetingMonitorTest, AWindowCountsAsFullScreenByItsSizeAlone)
{
    const std::int32_t pid = browser.processIdentifier;
    // Takes the description by value, so a row gets a changed copy with one key replaced, either
    // by another rectangle or by a value of a type the monitor does not accept.
    auto with = [](WindowDescription description, const char* key, platform::WindowValue value) {
        description[key] = value;
        return description;
    };
    auto without = [](WindowDescription description, const char* key) {
        description.erase(key);
        return description;
    };
    using Windows = std::vector<WindowDescription>;
    // Width and height are compared with each screen, in full or less its top inset: on the first
    // screen 900 or 900 - 25 = 875. A height of 899.5 is half a point off and passes, 899 is a
    // whole point off and does not. The position is not compared: a window at the origin matches
    // the second screen's size. One fitting window is enough, but its owner, layer and bounds must
    // all be present and of a usable type.
    const std::vector<WindowCase> cases = {
        {"the screen's size", Windows{window(pid, 1440, 900)}, true},
        {"the size below the top inset", Windows{window(pid, 1440, 875)}, true},
        {"half a point off", Windows{window(pid, 1440, 899.5)}, true},
        {"a whole point off", Windows{window(pid, 1440, 899)}, false},
        {"the second screen's size", Windows{window(pid, 1920, 1080)}, true},
        {"anywhere on screen", Windows{with(window(pid, 1440, 900), platform::windowBoundsKey, WindowBounds{2000, 50, 1440, 900})}, true},
        {"a floating layer", Windows{window(pid, 1440, 900, 3)}, false},
        {"another application's window", Windows{window(zoom.processIdentifier, 1440, 900)}, false},
        {"after a smaller window", Windows{window(pid, 800, 600), window(pid, 1440, 900)}, true},
        {"layer as a 32-bit integer", Windows{with(window(pid, 1440, 900), platform::windowLayerKey, std::int32_t{0})}, true},
        {"layer not an integer", Windows{with(window(pid, 1440, 900), platform::windowLayerKey, 0.0)}, false},
        {"owner not a 32-bit integer", Windows{with(window(pid, 1440, 900), platform::windowOwnerPIDKey, std::int64_t{pid})}, false},
        {"bounds not a rectangle", Windows{with(window(pid, 1440, 900), platform::windowBoundsKey, std::string("1440x900"))}, false},
        {"no owner", Windows{without(window(pid, 1440, 900), platform::windowOwnerPIDKey)}, false},
        {"no layer", Windows{without(window(pid, 1440, 900), platform::windowLayerKey)}, false},
        {"no bounds", Windows{without(window(pid, 1440, 900), platform::windowBoundsKey)}, false},
        {"no window list", std::nullopt, false},
    };
    settings.setQuietInFullScreen(true);
    // The second screen has another size and no inset, which lets a row match it without matching
    // the first.
    workspace->setScreens({platform::Screen{0, 0, 1440, 900, 25}, platform::Screen{1440, 0, 1920, 1080, 0}});
    monitor.start();
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        workspace->setWindows(c.windows);
        workspace->activate(browser);
        EXPECT_EQ(monitor.reason.value() == Reason::fullScreen(), c.fullScreen);
        // Clears the reason, so that a full-screen row cannot carry over into the next one.
        workspace->activate(std::nullopt);
    }
}

TEST_F(MeetingMonitorTest, WithoutScreensNothingIsFullScreen)
{
    settings.setQuietInFullScreen(true);
    // Without a screen there is no size to compare with, so even a window that would have filled
    // the usual one gives no reason.
    workspace->setScreens({});
    workspace->setWindows(std::vector<WindowDescription>{window(browser.processIdentifier, 1440, 900)});
    monitor.start();
    workspace->activate(browser);
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
}

TEST_F(MeetingMonitorTest, TheWindowListIsReadOnlyWhenFullScreenMattersAndNoCallDecides)
{
    monitor.start();
    workspace->activate(browser);
    workspace->activate(zoom);
    // Full screen is off by default, so neither the browser nor the call application has caused a
    // read.
    EXPECT_EQ(workspace->windowListReads(), 0);
    settings.setQuietInFullScreen(true);
    loop.drain();
    // Full screen now matters, but zoom is in front and the call decides before the list is
    // needed.
    EXPECT_EQ(workspace->windowListReads(), 0);
    workspace->activate(browser);
    EXPECT_EQ(workspace->windowListReads(), 1);
}

TEST_F(MeetingMonitorTest, StartTwiceObservesOnceAndStopClearsTheReason)
{
    monitor.start();
    monitor.start();
    EXPECT_EQ(workspace->activationObserversAdded(), 1);
    // The one timer is the poll. A second start that added another would leave one running after
    // stop().
    EXPECT_EQ(loop.activeTimers(), 1u);
    workspace->activate(zoom);
    // From here on both records hold just what stop() causes.
    published.clear();
    log.clear();

    monitor.stop();
    EXPECT_EQ(published, (std::vector<std::optional<Reason>>{std::nullopt}));
    EXPECT_EQ(log.count("quiet: none"), 1u);
    EXPECT_EQ(workspace->activationObservers(), 0u);
    EXPECT_EQ(loop.activeTimers(), 0u);

    monitor.stop();
    EXPECT_EQ(published.size(), 2u) << "stop always assigns";
    EXPECT_EQ(log.count("quiet: none"), 1u) << "but logs only a change";

    workspace->activate(zoom);
    // Long enough for three polls, had the timer survived the stop; the activation before it must
    // go unnoticed too.
    loop.advance(10);
    EXPECT_EQ(monitor.reason.value(), std::nullopt);

    // zoom was put in front while the monitor was stopped, so a restart has to look for itself and
    // not rely on an earlier activation.
    monitor.start();
    EXPECT_EQ(monitor.reason.value(), Reason::call("zoom.us")) << "start evaluates at once";
}

TEST_F(MeetingMonitorTest, ASettingsChangeQueuedBeforeStopSetsNoReasonAfterIt)
{
    workspace->setWindows(std::vector<WindowDescription>{window(browser.processIdentifier, 1440, 900)});
    workspace->setFrontmost(browser);
    monitor.start();
    // Queues an evaluation that would find the browser's window full screen. It is still pending
    // when stop() runs, so it must check that the monitor is started before it sets anything.
    settings.setQuietInFullScreen(true);
    monitor.stop();
    loop.drain();
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
}

TEST_F(MeetingMonitorTest, OnlyLaterSettingsChangesQueueAnEvaluation)
{
    monitor.start();
    // Observing the settings hands over their current values too; these must not queue work, as
    // the start has already evaluated.
    EXPECT_EQ(loop.pendingTasks(), 0u);
    const int reads = workspace->frontmostReads();
    settings.setQuietInCalls(true);
    settings.setQuietInFullScreen(false);
    // Both setters repeat the value in force, and each still queues its own evaluation; the two
    // reads after the drain show that they are not merged.
    EXPECT_EQ(loop.pendingTasks(), 2u);
    loop.drain();
    EXPECT_EQ(workspace->frontmostReads(), reads + 2);

    settings.setVeilEnabled(false);
    EXPECT_EQ(loop.pendingTasks(), 0u);
}

TEST_F(MeetingMonitorTest, AMonitorThatIsGoneIgnoresQueuedWorkAndActivations)
{
    // Held by pointer so that it can be destroyed in the middle of the test, while an evaluation
    // is queued and the timer is running.
    auto subject = std::make_unique<MeetingMonitor>(settings, workspace);
    subject->start();
    settings.setQuietInFullScreen(true);
    subject.reset();
    EXPECT_EQ(workspace->activationObservers(), 0u);
    // There is no result to check from here on: the queued evaluation, the activation and the
    // polls must simply not reach the destroyed monitor.
    loop.drain();
    workspace->activate(zoom);
    loop.advance(10);
}

} // namespace
} // namespace nulva
