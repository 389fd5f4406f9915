#include <string>

#include <gtest/gtest.h>

#include "platform/audio/PulseAudioOutputDevices.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/session/LinuxSessionMonitor.h"
#include "platform/workspace/X11Workspace.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitUntil.h"

// Runs under backend_env.py none: no X display, no buses, no sound server.

namespace platform {
namespace {

using nulva::test::countStartingWith;
using nulva::test::waitUntil;

class UnavailableBackendsTest : public testing::Test {
protected:
    VirtualRunLoop loop;
    CapturingLogSink log;
};

TEST_F(UnavailableBackendsTest, TheSessionReadsAsPresentAndNotIdleAndSaysWhyOnce)
{
    LinuxSessionMonitor monitor;
    ASSERT_TRUE(waitUntil(loop, [&] { return monitor.isWatching(); }));
    int locks = 0;
    ObserverToken observer = monitor.addObserver(SessionEvent::screenIsLocked, [&] { ++locks; });
    EXPECT_EQ(monitor.secondsSinceLastInput(), 0.0);
    EXPECT_EQ(monitor.secondsSinceLastInput(), 0.0);
    loop.advance(60);
    EXPECT_EQ(locks, 0);
    for (SessionCondition condition : {SessionCondition::asleep, SessionCondition::locked, SessionCondition::inactive,
             SessionCondition::screenSaverActive, SessionCondition::displaysAsleep})
        EXPECT_EQ(monitor.condition(condition), std::nullopt);

    EXPECT_EQ(countStartingWith(log, "no X display"), 1u);
    EXPECT_EQ(countStartingWith(log, "no system bus"), 1u);
    EXPECT_EQ(countStartingWith(log, "no session bus"), 1u);
    EXPECT_EQ(countStartingWith(log, "no idle time source"), 1u);
}

TEST_F(UnavailableBackendsTest, TheWorkspaceHasNoFrontApplicationAndNoWindowList)
{
    X11Workspace workspace;
    EXPECT_FALSE(workspace.hasDisplay());
    ObserverToken observer = workspace.addActivationObserver([] {});
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
    EXPECT_EQ(workspace.onScreenWindows(), std::nullopt);
    EXPECT_TRUE(workspace.screens().empty());
    EXPECT_TRUE(workspace.runningApplications("zoom").empty());
    EXPECT_EQ(countStartingWith(log, "no X display"), 1u);
}

TEST_F(UnavailableBackendsTest, AudioReadsFailAndTheRetriesAreNotLogged)
{
    PulseAudioOutputDevices devices;
    ASSERT_TRUE(waitUntil(loop, [&] { return countStartingWith(log, "no pulseaudio server") > 0; }));
    EXPECT_EQ(devices.defaultOutputDevice(), std::nullopt);
    for (int i = 0; i < 3; ++i) {
        loop.advance(6);
        waitUntil(loop, [] { return false; }, std::chrono::milliseconds(100));
    }
    EXPECT_EQ(devices.defaultOutputDevice(), std::nullopt);
    EXPECT_EQ(countStartingWith(log, "no pulseaudio server"), 1u);
}

// Each attempt costs a connection and two wakes: the next one comes 5 s after the first
// failure, then twice as long after each failure in a row, up to a minute. Ten minutes without
// a server cost a dozen attempts, not one every 5 s.
TEST_F(UnavailableBackendsTest, AudioRetriesBackOffToOneAMinute)
{
    PulseAudioOutputDevices devices;
    // The one timer here is the retry, set once libpulse's thread reported the failure.
    auto retryWaiting = [&] { return loop.activeTimers() == 1; };
    ASSERT_TRUE(waitUntil(loop, retryWaiting));
    for (int second = 0; second < 600; ++second) {
        loop.advance(1);
        ASSERT_TRUE(waitUntil(loop, retryWaiting)) << "at " << second << " s";
    }
    // At 0, 5, 15, 35, 75, 135 s, then every minute (a second later each, for the report).
    EXPECT_GE(devices.attempts(), 12u);
    EXPECT_LE(devices.attempts(), 14u);
    EXPECT_EQ(countStartingWith(log, "no pulseaudio server"), 1u);
}

} // namespace
} // namespace platform
