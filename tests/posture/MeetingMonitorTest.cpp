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
#include "posture/MeetingMonitor.h"
#include "posture/PostureSettings.h"

namespace nulva {
namespace {

using platform::RunningApplication;
using platform::WindowBounds;
using platform::WindowDescription;
using Reason = MeetingMonitor::Reason;

constexpr int ownPid = 100;
const RunningApplication zoom{200, "us.zoom.xos", "zoom.us"};
const RunningApplication browser{300, "org.mozilla.firefox", "Firefox"};
const RunningApplication nulva{ownPid, "studio.quorvale.Nulva", "Nulva"};
const RunningApplication unnamedTeams{500, "com.microsoft.teams2", std::nullopt};
const RunningApplication noIdentifier{600, std::nullopt, "xterm"};

WindowDescription window(std::int32_t pid, double width, double height, std::int64_t layer = 0)
{
    return {
        {platform::windowOwnerPIDKey, pid},
        {platform::windowLayerKey, layer},
        {platform::windowBoundsKey, WindowBounds{0, 0, width, height}},
    };
}

class MeetingMonitorTest : public testing::Test {
protected:
    MeetingMonitorTest()
    {
        workspace->setScreens({platform::Screen{0, 0, 1440, 900, 25}});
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
    platform::AnyCancellable m_subscription;
};

TEST_F(MeetingMonitorTest, ACallApplicationInFrontIsACallUntilAnotherComesToTheFront)
{
    monitor.start();
    workspace->activate(zoom);
    EXPECT_EQ(monitor.reason.value(), Reason::call("zoom.us"));
    EXPECT_TRUE(log.contains("quiet: call zoom.us"));

    workspace->activate(browser);
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
    EXPECT_TRUE(log.contains("quiet: none"));
    EXPECT_EQ(published.size(), 2u);
}

TEST_F(MeetingMonitorTest, TheDefaultListKnowsTheCallApplicationsOfThisPlatform)
{
    monitor.start();
    for (const char* identifier : {"zoom", "us.zoom.Zoom", "teams-for-linux", "com.github.IsmaelMartinez.teams_for_linux", "Webex"}) {
        SCOPED_TRACE(identifier);
        workspace->activate(RunningApplication{700, identifier, "Call"});
        EXPECT_EQ(monitor.reason.value(), Reason::call("Call"));
        workspace->activate(browser);
    }
    workspace->activate(RunningApplication{700, "ZOOM", "Call"});
    EXPECT_EQ(monitor.reason.value(), std::nullopt) << "identifiers match exactly";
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
    workspace->setFrontmost(zoom);
    loop.advance(2.9);
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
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
    loop.drain();
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
}

TEST_F(MeetingMonitorTest, RemovingTheCallApplicationFromTheListClearsOnTheQueuedEvaluation)
{
    monitor.start();
    workspace->activate(zoom);
    settings.setQuietApps({"com.microsoft.teams2"});
    EXPECT_EQ(monitor.reason.value(), Reason::call("zoom.us"));
    loop.drain();
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
}

TEST_F(MeetingMonitorTest, WithCallsOffACallApplicationPlayingFullScreenIsFullScreen)
{
    settings.setQuietInCalls(false);
    settings.setQuietInFullScreen(true);
    workspace->setWindows(std::vector<WindowDescription>{window(zoom.processIdentifier, 1440, 900)});
    monitor.start();
    workspace->activate(zoom);
    EXPECT_EQ(monitor.reason.value(), Reason::fullScreen());
    EXPECT_TRUE(log.contains("quiet: full screen"));
}

TEST_F(MeetingMonitorTest, ACallWinsOverFullScreen)
{
    settings.setQuietInFullScreen(true);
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
    loop.advance(9);
    EXPECT_EQ(monitor.reason.value(), Reason::fullScreen());

    settings.setQuietInFullScreen(false);
    loop.drain();
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
}

TEST_F(MeetingMonitorTest, NoFrontApplicationOrNoIdentifierIsNeverACall)
{
    settings.setQuietApps({"us.zoom.xos", ""});
    monitor.start();
    workspace->activate(zoom);
    workspace->activate(std::nullopt);
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
    workspace->activate(noIdentifier);
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
}

struct WindowCase {
    std::string name;
    std::optional<std::vector<WindowDescription>> windows;
    bool fullScreen;
};

TEST_F(MeetingMonitorTest, AWindowCountsAsFullScreenByItsSizeAlone)
{
    const std::int32_t pid = browser.processIdentifier;
    auto with = [](WindowDescription description, const char* key, platform::WindowValue value) {
        description[key] = value;
        return description;
    };
    auto without = [](WindowDescription description, const char* key) {
        description.erase(key);
        return description;
    };
    using Windows = std::vector<WindowDescription>;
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
    workspace->setScreens({platform::Screen{0, 0, 1440, 900, 25}, platform::Screen{1440, 0, 1920, 1080, 0}});
    monitor.start();
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        workspace->setWindows(c.windows);
        workspace->activate(browser);
        EXPECT_EQ(monitor.reason.value() == Reason::fullScreen(), c.fullScreen);
        workspace->activate(std::nullopt);
    }
}

TEST_F(MeetingMonitorTest, WithoutScreensNothingIsFullScreen)
{
    settings.setQuietInFullScreen(true);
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
    EXPECT_EQ(workspace->windowListReads(), 0);
    settings.setQuietInFullScreen(true);
    loop.drain();
    EXPECT_EQ(workspace->windowListReads(), 0);
    workspace->activate(browser);
    EXPECT_EQ(workspace->windowListReads(), 1);
}

TEST_F(MeetingMonitorTest, StartTwiceObservesOnceAndStopClearsTheReason)
{
    monitor.start();
    monitor.start();
    EXPECT_EQ(workspace->activationObserversAdded(), 1);
    EXPECT_EQ(loop.activeTimers(), 1u);
    workspace->activate(zoom);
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
    loop.advance(10);
    EXPECT_EQ(monitor.reason.value(), std::nullopt);

    monitor.start();
    EXPECT_EQ(monitor.reason.value(), Reason::call("zoom.us")) << "start evaluates at once";
}

TEST_F(MeetingMonitorTest, ASettingsChangeQueuedBeforeStopSetsNoReasonAfterIt)
{
    workspace->setWindows(std::vector<WindowDescription>{window(browser.processIdentifier, 1440, 900)});
    workspace->setFrontmost(browser);
    monitor.start();
    settings.setQuietInFullScreen(true);
    monitor.stop();
    loop.drain();
    EXPECT_EQ(monitor.reason.value(), std::nullopt);
}

TEST_F(MeetingMonitorTest, OnlyLaterSettingsChangesQueueAnEvaluation)
{
    monitor.start();
    EXPECT_EQ(loop.pendingTasks(), 0u);
    const int reads = workspace->frontmostReads();
    settings.setQuietInCalls(true);
    settings.setQuietInFullScreen(false);
    EXPECT_EQ(loop.pendingTasks(), 2u);
    loop.drain();
    EXPECT_EQ(workspace->frontmostReads(), reads + 2);

    settings.setVeilEnabled(false);
    EXPECT_EQ(loop.pendingTasks(), 0u);
}

TEST_F(MeetingMonitorTest, AMonitorThatIsGoneIgnoresQueuedWorkAndActivations)
{
    auto subject = std::make_unique<MeetingMonitor>(settings, workspace);
    subject->start();
    settings.setQuietInFullScreen(true);
    subject.reset();
    EXPECT_EQ(workspace->activationObservers(), 0u);
    loop.drain();
    workspace->activate(zoom);
    loop.advance(10);
}

} // namespace
} // namespace nulva
