/*
 * Tests that PendingNotifications::removeAllPending withdraws the pending requests, asks what is
 * left, and completes exactly once. Completion comes from the service's answer or from the
 * deadline, whichever is first, and always on the run loop after the call has returned. A fake
 * retractor chooses when and on which thread the answer comes, and a virtual run loop steps the
 * deadline.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/VirtualRunLoop.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "services/PendingNotifications.h"

namespace {

using namespace ravozozerir;

// A notification service that answers at once, when told, never, or from another thread.
class FakeRetractor final : public PendingNotificationRetracting {
public:
    enum class Answer {
        atOnce,
        later,
        never,
        otherThread,
    };

    explicit FakeRetractor(Answer answer)
        : m_answer(answer)
    {
    }
    // The answering thread must be joined before the member is destroyed, or the program would
    // end.
    ~FakeRetractor() override
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    // Both methods write to one list, so a test can check their order as well as that they were
    // called.
    void removeAllPendingNotificationRequests() override { calls.push_back("remove"); }
    void getPendingNotificationRequests(PendingHandler handler) override
    {
        calls.push_back("get");
        switch (m_answer) {
        case Answer::atOnce: handler({"nulva.break"}); break;
        // Kept so that the test can give the answer itself, even after the deadline.
        case Answer::later: held = std::move(handler); break;
        case Answer::never: break;
        case Answer::otherThread: m_thread = std::thread([handler] { handler({}); }); break;
        }
    }

    std::vector<std::string> calls;
    PendingHandler held;

private:
    Answer m_answer;
    std::thread m_thread;
};

class PendingNotificationsTest : public ::testing::Test {
protected:
    platform::VirtualRunLoop loop;
    int completions = 0;
    std::function<void()> count = [this] { ++completions; };
};

TEST_F(PendingNotificationsTest, anAnswerAtOnceCompletesOnTheNextTurnAndTheDeadlineAddsNothing)
{
    FakeRetractor retractor(FakeRetractor::Answer::atOnce);
    PendingNotifications::removeAllPending(retractor, 2.0, count);
    EXPECT_EQ(retractor.calls, (std::vector<std::string>{"remove", "get"})) << "withdraw first, then ask";
    EXPECT_EQ(completions, 0) << "never inside the call";
    loop.drain();
    EXPECT_EQ(completions, 1);
    // Moves past the 2-second deadline, which must find the work done and not complete again.
    loop.advance(5);
    EXPECT_EQ(completions, 1);
}

TEST_F(PendingNotificationsTest, aServiceThatNeverAnswersCompletesAtTheDeadline)
{
    FakeRetractor retractor(FakeRetractor::Answer::never);
    PendingNotifications::removeAllPending(retractor, 2.0, count);
    // Just short of the deadline nothing may happen; the next 0.001 reaches it.
    loop.advance(1.999);
    EXPECT_EQ(completions, 0);
    loop.advance(0.001);
    EXPECT_EQ(completions, 1);
}

TEST_F(PendingNotificationsTest, aLateAnswerAfterTheDeadlineIsAbsorbed)
{
    FakeRetractor retractor(FakeRetractor::Answer::later);
    PendingNotifications::removeAllPending(retractor, 2.0, count);
    loop.advance(3);
    EXPECT_EQ(completions, 1);
    // The answer arrives at 3 seconds, after the deadline has already completed the call.
    retractor.held({});
    loop.drain();
    EXPECT_EQ(completions, 1);
}

TEST_F(PendingNotificationsTest, aZeroTimeoutStillCompletesAfterTheCallOnce)
{
    FakeRetractor retractor(FakeRetractor::Answer::atOnce);
    // Here the deadline is due at once and the answer is immediate too, so both compete on the
    // same turn and only one may complete.
    PendingNotifications::removeAllPending(retractor, 0, count);
    EXPECT_EQ(completions, 0);
    loop.drain();
    loop.advance(1);
    EXPECT_EQ(completions, 1);
}

TEST_F(PendingNotificationsTest, anAnswerFromAnotherThreadCompletesOnTheRunLoop)
{
    std::thread::id completedOn;
    FakeRetractor retractor(FakeRetractor::Answer::otherThread);
    PendingNotifications::removeAllPending(retractor, 2.0, [&] {
        completedOn = std::this_thread::get_id();
        ++completions;
    });
    // Waits in real time for the worker's answer to queue work, since the virtual clock knows
    // nothing of that thread.
    for (int i = 0; i < 2000 && loop.pendingTasks() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    loop.drain();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    // The clock starts at 1000, so a time below 1002 shows that the answer completed the call and
    // not the deadline.
    EXPECT_LT(loop.uptime(), 1000.0 + 2.0) << "before the deadline";
}

TEST_F(PendingNotificationsTest, theDesktopWithoutANotificationServiceAnswersEmptyOnTheNextTurn)
{
    UserNotificationCenterRetractor retractor(platform::UserNotificationCenter::current());
    PendingNotifications::removeAllPending(retractor, 2.0, count);
    EXPECT_EQ(completions, 0);
    loop.drain();
    EXPECT_EQ(completions, 1);
}

} // namespace
