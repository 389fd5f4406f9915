/*
 * Drives PresenceMonitor with a virtual clock and a fake session, and compares what it publishes
 * as an ordered list of strings. Two inputs lead to an evaluation: session events such as a lock,
 * and a poll every five seconds that reads the idle time. An evaluation updates isAtMac, then
 * isIdle, then absentSince. Time moves only when a test advances the loop, so the exact second of
 * each change can be checked.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/session/FakeSessionMonitor.h"
#include "posture/PresenceMonitor.h"

namespace nulva {
namespace {

using platform::Date;
using platform::SessionEvent;

// The order of the members matters: the monitor needs the session and the loop to exist before it
// and to outlive it, and the subscriptions come last so that they end before the events they write
// to are destroyed.
class PresenceMonitorTest : public testing::Test {
protected:
    PresenceMonitorTest()
    {
        // Makes the idle time zero at the start, so that tests count it from second 0.
        session->setLastInput(loop.now());
        monitor.onWake = [this] { events.push_back("onWake"); };
        // dropFirst leaves out the value delivered on subscribing, so events holds changes only.
        m_subscriptions.push_back(monitor.isAtMac.publisher().dropFirst().sink(
            [this](bool value) { events.push_back(std::string("atMac=") + (value ? "true" : "false")); }));
        m_subscriptions.push_back(monitor.isIdle.publisher().dropFirst().sink(
            [this](bool value) { events.push_back(std::string("idle=") + (value ? "true" : "false")); }));
        m_subscriptions.push_back(monitor.absentSince.publisher().dropFirst().sink([this](const std::optional<Date>& date) {
            events.push_back(date ? "absentSince=" + std::to_string(*date - start) : "absentSince=none");
        }));
    }

    platform::VirtualRunLoop loop;
    platform::CapturingLogSink log;
    const Date start = loop.now();
    std::shared_ptr<platform::FakeSessionMonitor> session = std::make_shared<platform::FakeSessionMonitor>();
    PresenceMonitor monitor{session};
    // Publishes and onWake calls, in order; absences as seconds after start.
    std::vector<std::string> events;

private:
    std::vector<platform::AnyCancellable> m_subscriptions;
};

// Uses the same std::to_string as the fixture, so at(100) is "absentSince=100.000000" on both
// sides.
std::string at(double seconds)
{
    return "absentSince=" + std::to_string(seconds);
}

TEST_F(PresenceMonitorTest, StartWithNothingSetPublishesNothing)
{
    monitor.start();
    EXPECT_TRUE(events.empty());
    // One observer for each of the ten session events, which form five pairs of begin and end.
    EXPECT_EQ(session->observerCount(), 10u);
    // Starting evaluates once at once, without waiting for the first poll.
    EXPECT_EQ(session->idleReads(), 1);
    EXPECT_TRUE(log.messages("posture").empty());
}

TEST_F(PresenceMonitorTest, IdlenessIsNoticedByThePollAndDatesBackToTheLastInput)
{
    session->setLastInput(start - 1); // evaluations then see 296, 301 ... seconds
    monitor.start();
    loop.advance(295);
    EXPECT_FALSE(monitor.isIdle.value()) << "296 s without input";
    EXPECT_TRUE(events.empty());

    // Stops just short of the tick at 300 seconds; the next 0.1 reaches it. The idle time is then
    // 301, and 300 minus 301 dates the absence to second -1.
    loop.advance(4.9);
    EXPECT_TRUE(events.empty()) << "no evaluation between two ticks";
    loop.advance(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"idle=true", at(-1)}));
    // Idleness starts an absence but does not count as leaving the Mac.
    EXPECT_TRUE(monitor.isAtMac.value());
    EXPECT_TRUE(log.contains("idle=true"));
}

TEST_F(PresenceMonitorTest, ALockStartsTheAbsenceWhenNoticedNotAtTheLastInput)
{
    monitor.start();
    loop.advance(100);
    session->emit(SessionEvent::screenIsLocked);
    EXPECT_EQ(events, (std::vector<std::string>{"atMac=false", at(100)}));
    EXPECT_TRUE(log.contains("at mac=false"));
}

TEST_F(PresenceMonitorTest, AnIdlePeriodThatTurnsIntoALockKeepsItsStart)
{
    monitor.start();
    loop.advance(400);
    ASSERT_EQ(events, (std::vector<std::string>{"idle=true", at(0)}));
    events.clear();

    session->emit(SessionEvent::screenIsLocked);
    EXPECT_EQ(events, (std::vector<std::string>{"atMac=false"}));
    // The lock joins an absence already running since second 0, so its start does not move to 400.
    EXPECT_EQ(monitor.absentSince.value(), start);
}

TEST_F(PresenceMonitorTest, UnlockWithInputEndsTheAbsenceInOneEvaluationInOrder)
{
    monitor.start();
    loop.advance(400);
    session->emit(SessionEvent::screenIsLocked);
    events.clear();

    // Without new input the user would still be idle after the unlock, and the absence would go
    // on.
    session->setLastInput(loop.now());
    session->emit(SessionEvent::screenIsUnlocked);
    EXPECT_EQ(events, (std::vector<std::string>{"atMac=true", "idle=false", "absentSince=none"}));
}

TEST_F(PresenceMonitorTest, WakeCallsOnWakeBeforeTheEvaluation)
{
    monitor.start();
    session->emit(SessionEvent::willSleep);
    EXPECT_EQ(events, (std::vector<std::string>{"atMac=false", at(0)}));
    loop.advance(3600);
    // Polling went on during the sleep and recorded idle=true, which is not of interest here.
    events.clear();

    session->setLastInput(loop.now());
    session->emit(SessionEvent::didWake);
    EXPECT_EQ(events, (std::vector<std::string>{"onWake", "atMac=true", "idle=false", "absentSince=none"}));
}

struct ConditionCase {
    std::string name;
    SessionEvent begins;
    SessionEvent ends;
};

TEST_F(PresenceMonitorTest, EachConditionMakesTheUserAbsentUntilItEnds)
{
    const std::vector<ConditionCase> cases = {
        {"screen locked", SessionEvent::screenIsLocked, SessionEvent::screenIsUnlocked},
        {"asleep", SessionEvent::willSleep, SessionEvent::didWake},
        {"displays asleep, machine awake", SessionEvent::screensDidSleep, SessionEvent::screensDidWake},
        {"screen saver", SessionEvent::screenSaverDidStart, SessionEvent::screenSaverDidStop},
        {"another session active", SessionEvent::sessionDidResignActive, SessionEvent::sessionDidBecomeActive},
    };
    // The row that ends with didWake then also covers a wake with no handler set.
    monitor.onWake = nullptr;
    monitor.start();
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.name);
        loop.advance(10);
        // Keeps idleness out of the picture, so each absence comes from the condition alone and
        // starts now.
        session->setLastInput(loop.now());
        session->emit(c.begins);
        EXPECT_FALSE(monitor.isAtMac.value());
        EXPECT_EQ(monitor.absentSince.value(), loop.now());
        session->emit(c.ends);
        EXPECT_TRUE(monitor.isAtMac.value());
        EXPECT_EQ(monitor.absentSince.value(), std::nullopt);
    }
}

TEST_F(PresenceMonitorTest, ConditionsOverlapUntilTheLastEnds)
{
    monitor.start();
    session->emit(SessionEvent::screenSaverDidStart);
    session->emit(SessionEvent::screenIsLocked);
    // The lock is still in force, so ending the screen saver alone must not bring the user back.
    session->emit(SessionEvent::screenSaverDidStop);
    EXPECT_FALSE(monitor.isAtMac.value());
    session->emit(SessionEvent::screenIsUnlocked);
    EXPECT_TRUE(monitor.isAtMac.value());
}

TEST_F(PresenceMonitorTest, StartRegistersOnceStopRemovesEverythingAndFlagsSurvive)
{
    monitor.start();
    // A second start must add neither observers nor a timer.
    monitor.start();
    EXPECT_EQ(session->observersAdded(), 10);
    EXPECT_EQ(loop.activeTimers(), 1u);

    session->emit(SessionEvent::screenIsLocked);
    monitor.stop();
    EXPECT_EQ(session->observerCount(), 0u);
    EXPECT_EQ(loop.activeTimers(), 0u);
    EXPECT_FALSE(monitor.isStarted());

    events.clear();
    const int reads = session->idleReads();
    loop.advance(600);
    // Nobody is listening, so the unlock is missed and the lock flag stays set for the next start.
    session->emit(SessionEvent::screenIsUnlocked);
    EXPECT_EQ(session->idleReads(), reads) << "nothing evaluates while stopped";
    EXPECT_TRUE(events.empty());

    monitor.start();
    // The counter is a running total: ten from each of the two effective starts.
    EXPECT_EQ(session->observersAdded(), 20);
    EXPECT_FALSE(monitor.isAtMac.value()) << "the lock flag kept its value across stop";
}

TEST_F(PresenceMonitorTest, NotificationsAfterTheMonitorIsGoneDoNothing)
{
    // The fixture's own monitor is never started here, so the observer count reflects this one
    // alone.
    auto subject = std::make_unique<PresenceMonitor>(session);
    subject->start();
    subject.reset();
    EXPECT_EQ(session->observerCount(), 0u);
    session->emit(SessionEvent::screenIsLocked);
    loop.advance(10);
}

TEST_F(PresenceMonitorTest, AnIdleTimeThatIsNotFiniteOrNegativeCountsAsFreshInput)
{
    monitor.start();
    // Infinity must not pass for a very long idle time, nor may a negative value move the start of
    // an absence into the future.
    for (double idle : {std::nan(""), -50.0, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(idle);
        session->setIdleSeconds(idle);
        // Five seconds let one poll read the value just set.
        loop.advance(5);
        EXPECT_FALSE(monitor.isIdle.value());
        EXPECT_EQ(monitor.absentSince.value(), std::nullopt);
    }
}

} // namespace
} // namespace nulva
