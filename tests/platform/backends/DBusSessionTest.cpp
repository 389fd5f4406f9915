/*
 * Drives mocked desktop services over D-Bus and checks what LinuxSessionMonitor and
 * MutterIdleMonitor make of them. Mocks changes the services through blocking calls on its own two
 * connections, while the monitors learn of the changes only as the VirtualRunLoop turns, so a
 * change is followed by a wait that drains the loop. The fixture puts the mocks back to a present
 * user before each test and gathers the names of events in one list, which the tests compare
 * whole, order included.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/session/LinuxSessionMonitor.h"
#include "platform/session/MutterIdleMonitor.h"
#include "tests/platform/backends/ThreadCount.h"
#include "tests/support/WaitUntil.h"

// Runs under backend_env.py dbusmock: logind's mock on a private "system" bus with session
// "c1", a screen saver and GNOME's idle monitor on a private session bus, no X display.

namespace platform {
namespace {

using nulva::test::waitUntil;

constexpr const char* login1 = "org.freedesktop.login1";
constexpr const char* sessionPath = "/org/freedesktop/login1/session/c1";
// The interface that python-dbusmock adds to the objects it mocks; its methods emit signals and
// change properties on demand.
constexpr const char* mockInterface = "org.freedesktop.DBus.Mock";

// Drives the mocks from the test's side.
class Mocks {
public:
    Mocks()
    {
        sd_bus_open_system(&m_system);
        sd_bus_open_user(&m_session);
    }
    // Sends what is still queued, closes the connection and drops the reference; sd-bus accepts a
    // null bus here.
    ~Mocks()
    {
        sd_bus_flush_close_unref(m_system);
        sd_bus_flush_close_unref(m_session);
    }

    // The pointers start null and are set by a successful open, so this is false when either bus
    // could not be reached. Each test asserts it first.
    bool ready() const { return m_system && m_session; }

    void prepareForSleep(bool sleeping)
    {
        // EmitSignal takes the interface, the signal's name, its signature "b" and an array of
        // variants: the 1 is the array's length, the second "b" the type of its one element.
        // sd-bus reads a boolean from the variable arguments as an int, hence the 1 or 0.
        check(sd_bus_call_method(m_system, login1, "/org/freedesktop/login1", mockInterface, "EmitSignal", &m_error,
            nullptr, "sssav", "org.freedesktop.login1.Manager", "PrepareForSleep", "b", 1, "b", sleeping ? 1 : 0));
    }
    // The session's own signals, as `loginctl lock-session` has logind send them.
    void lockSignal() { callSession("Lock"); }
    void unlockSignal() { callSession("Unlock"); }
    void setLockedHint(bool locked)
    {
        check(sd_bus_call_method(m_system, login1, sessionPath, "org.freedesktop.login1.Session", "SetLockedHint",
            &m_error, nullptr, "b", locked ? 1 : 0));
    }
    void setActive(bool active)
    {
        // The "a{sv}" part is a dictionary of one entry: the count 1, the key "Active", the
        // variant's type "b" and its value.
        check(sd_bus_call_method(m_system, login1, sessionPath, mockInterface, "UpdateProperties", &m_error, nullptr,
            "sa{sv}", "org.freedesktop.login1.Session", 1, "Active", "b", active ? 1 : 0));
    }
    void setScreenSaver(bool active)
    {
        check(sd_bus_call_method(m_session, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
            "org.freedesktop.ScreenSaver", "SetActive", &m_error, nullptr, "b", active ? 1 : 0));
    }
    // GNOME's monitor leaves the bus, or comes back.
    void setIdleMonitorPresent(bool present)
    {
        check(sd_bus_call_method(m_session, "org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
            "org.gnome.Mutter.IdleMonitor", "SetPresent", &m_error, nullptr, "b", present ? 1 : 0));
    }
    void setIdleMilliseconds(std::uint64_t milliseconds)
    {
        // Type "t" takes 64 bits from the variable arguments, so the parameter has to stay a
        // std::uint64_t; a plain int would be read at the wrong size.
        check(sd_bus_call_method(m_session, "org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
            "org.gnome.Mutter.IdleMonitor", "SetIdletime", &m_error, nullptr, "t", milliseconds));
    }

private:
    void callSession(const char* method)
    {
        check(sd_bus_call_method(m_system, login1, sessionPath, "org.freedesktop.login1.Session", method, &m_error,
            nullptr, ""));
    }
    // Has to wrap every call that is given m_error: freeing resets the struct to empty, and the
    // next call needs it that way. A failed call fails the test with the service's own message,
    // but the test runs on.
    void check(int result)
    {
        EXPECT_GE(result, 0) << (m_error.message ? m_error.message : "");
        sd_bus_error_free(&m_error);
    }

    sd_bus* m_system = nullptr;
    sd_bus* m_session = nullptr;
    sd_bus_error m_error = SD_BUS_ERROR_NULL;
};

class DBusSessionTest : public testing::Test {
protected:
    DBusSessionTest()
    {
        // Every test starts from a present user, whatever the one before left.
        mocks.setLockedHint(false);
        mocks.setActive(true);
        mocks.setScreenSaver(false);
        // Whether the idle monitor is on the bus is not reset here; the test that takes it away
        // puts it back.
        mocks.setIdleMilliseconds(0);
    }

    // Records every event of the monitor, in order.
    void observeAll(LinuxSessionMonitor& monitor)
    {
        for (SessionEvent event : {SessionEvent::willSleep, SessionEvent::didWake, SessionEvent::screensDidSleep,
                 SessionEvent::screensDidWake, SessionEvent::sessionDidResignActive, SessionEvent::sessionDidBecomeActive,
                 SessionEvent::screenIsLocked, SessionEvent::screenIsUnlocked, SessionEvent::screenSaverDidStart,
                 SessionEvent::screenSaverDidStop}) {
            // The event is captured by value, since the loop variable is gone by the time the
            // observer is called.
            m_tokens.push_back(monitor.addObserver(event, [this, event] { events.push_back(sessionEventName(event)); }));
        }
    }

    // Expected is the whole list since the last clear, not just the newest event: after
    // {"willSleep"} the next call asks for {"willSleep", "didWake"}. The wait ends as soon as
    // enough events are there, so a surplus one that comes later shows only in the next
    // comparison. Running out of time gives false.
    bool eventsBecome(const std::vector<std::string>& expected)
    {
        return waitUntil(loop, [&] { return events.size() >= expected.size(); }) && events == expected;
    }

    // Declared first, so it is there before the other members are made and is destroyed after
    // them.
    VirtualRunLoop loop;
    CapturingLogSink log;
    Mocks mocks;
    std::vector<std::string> events;

private:
    std::vector<ObserverToken> m_tokens;
};

// The mocks are changed before the monitor exists, so no signal of these changes can reach it and
// the values have to come from asking.
TEST_F(DBusSessionTest, TheStateAtStartIsReadNotOnlyItsChanges)
{
    ASSERT_TRUE(mocks.ready());
    mocks.setLockedHint(true);
    mocks.setActive(false);
    mocks.setScreenSaver(true);

    LinuxSessionMonitor monitor;
    // condition() gives an optional, so this waits only until the three values are known; whether
    // they are true is checked below.
    ASSERT_TRUE(waitUntil(loop, [&] {
        return monitor.condition(SessionCondition::locked) && monitor.condition(SessionCondition::inactive)
            && monitor.condition(SessionCondition::screenSaverActive);
    }));
    EXPECT_EQ(monitor.condition(SessionCondition::locked), true);
    EXPECT_EQ(monitor.condition(SessionCondition::inactive), true);
    EXPECT_EQ(monitor.condition(SessionCondition::screenSaverActive), true);
    // No sleep signal has come, so the answer is unknown rather than false.
    EXPECT_EQ(monitor.condition(SessionCondition::asleep), std::nullopt);

    // An observer that comes later still learns the state, on the next turn.
    observeAll(monitor);
    EXPECT_TRUE(events.empty());
    loop.drain();
    // Three of the ten observers are told, in the order observeAll added them. Conditions still
    // unknown, such as asleep, tell nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"sessionDidResignActive", "screenIsLocked", "screenSaverDidStart"}));
}

TEST_F(DBusSessionTest, EverySignalIsFollowed)
{
    ASSERT_TRUE(mocks.ready());
    LinuxSessionMonitor monitor;
    // The screen saver is off here; the optional turns true once its state is known, even when
    // that state is false.
    ASSERT_TRUE(waitUntil(loop, [&] { return monitor.isWatching() && monitor.condition(SessionCondition::screenSaverActive); }));
    observeAll(monitor);
    loop.drain();
    ASSERT_EQ(events, (std::vector<std::string>{"sessionDidBecomeActive", "screenIsUnlocked", "screenSaverDidStop"}))
        << "the starting state, told to the new observers";
    events.clear();

    mocks.prepareForSleep(true);
    ASSERT_TRUE(eventsBecome({"willSleep"}));
    mocks.prepareForSleep(false);
    ASSERT_TRUE(eventsBecome({"willSleep", "didWake"}));
    events.clear();

    mocks.lockSignal();
    ASSERT_TRUE(eventsBecome({"screenIsLocked"}));
    mocks.unlockSignal();
    ASSERT_TRUE(eventsBecome({"screenIsLocked", "screenIsUnlocked"}));
    events.clear();

    mocks.setLockedHint(true);
    ASSERT_TRUE(eventsBecome({"screenIsLocked"}));
    // There is no wait between these two calls: a repeated screenIsLocked would take the place of
    // screenIsUnlocked as second in the list and fail the comparison.
    mocks.lockSignal();
    mocks.setLockedHint(false);
    ASSERT_TRUE(eventsBecome({"screenIsLocked", "screenIsUnlocked"})) << "a lock already known is not told twice";
    events.clear();

    mocks.setActive(false);
    ASSERT_TRUE(eventsBecome({"sessionDidResignActive"}));
    mocks.setActive(true);
    ASSERT_TRUE(eventsBecome({"sessionDidResignActive", "sessionDidBecomeActive"}));
    events.clear();

    mocks.setScreenSaver(true);
    ASSERT_TRUE(eventsBecome({"screenSaverDidStart"}));
    mocks.setScreenSaver(false);
    ASSERT_TRUE(eventsBecome({"screenSaverDidStart", "screenSaverDidStop"}));
}

// Each poll asks GNOME without waiting and takes the answer to the poll before: the number of
// polls stays, and a slow compositor holds nothing.
TEST_F(DBusSessionTest, IdleTimeComesFromGnomeWithoutAnXDisplayOneAnswerLate)
{
    ASSERT_TRUE(mocks.ready());
    // Milliseconds on the bus, seconds from the monitor: 420'500 reads as 420.5. Both 420.5 and
    // 1.0 are exact in a double, so plain equality works.
    mocks.setIdleMilliseconds(420'500);
    MutterIdleMonitor mutter;
    EXPECT_EQ(mutter.idleSeconds(), std::nullopt) << "nothing known before the first answer";
    EXPECT_TRUE(mutter.isAsking());
    EXPECT_FALSE(mutter.isMissing());
    ASSERT_TRUE(waitUntil(loop, [&] { return !mutter.isAsking(); }));

    mocks.setIdleMilliseconds(1'000);
    // This poll returns the stored 420.5 and sends the question whose answer will be 1.0. The one
    // after it runs without a turn of the loop, so it finds the question still open.
    EXPECT_EQ(mutter.idleSeconds(), 420.5) << "the answer to the poll before";
    EXPECT_EQ(mutter.idleSeconds(), 420.5) << "asked once at a time";
    ASSERT_TRUE(waitUntil(loop, [&] { return !mutter.isAsking(); }));
    EXPECT_EQ(mutter.idleSeconds(), 1.0);

    // Through the session monitor: no log of a missing source while the first answer is on
    // its way.
    LinuxSessionMonitor monitor;
    // With no answer yet the session monitor reports 0.0, a user who is present.
    EXPECT_EQ(monitor.secondsSinceLastInput(), 0.0);
    // Polling inside the condition is what brings the value, as each poll collects the answer to
    // an earlier one.
    EXPECT_TRUE(waitUntil(loop, [&] { return monitor.secondsSinceLastInput() == 1.0; }));
    EXPECT_FALSE(log.contains("no idle time source"));
}

// Without GNOME's monitor the answer is "missing", said once, and reads as present.
TEST_F(DBusSessionTest, AMissingIdleMonitorIsLoggedOnceAndReadsAsPresent)
{
    ASSERT_TRUE(mocks.ready());
    mocks.setIdleMonitorPresent(false);
    LinuxSessionMonitor monitor;
    EXPECT_EQ(monitor.secondsSinceLastInput(), 0.0);
    ASSERT_TRUE(waitUntil(loop, [&] {
        // Called for its effect, the value dropped: the first poll can only ask, and the missing
        // monitor is learnt from the reply.
        monitor.secondsSinceLastInput();
        return log.contains("no idle time source, never idle");
    }));
    // The mocks live on after this test, and the fixture's constructor does not restore this
    // setting.
    mocks.setIdleMonitorPresent(true);
}

// Both buses are driven by the main loop: the watcher adds no thread to the process.
TEST_F(DBusSessionTest, TheWatcherRunsOnTheMainLoopWithoutAThread)
{
    ASSERT_TRUE(mocks.ready());
    // Counted once the fixture's own connections are open, so that only threads added by the
    // monitor would show.
    const int before = threadCount();
    LinuxSessionMonitor monitor;
    ASSERT_TRUE(waitUntil(loop, [&] { return monitor.isWatching(); }));
    monitor.secondsSinceLastInput();
    EXPECT_EQ(threadCount(), before);
}

} // namespace
} // namespace platform
