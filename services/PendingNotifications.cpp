#include "services/PendingNotifications.h"

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/notifications/UserNotificationCenter.h"

namespace ravozozerir {

UserNotificationCenterRetractor::UserNotificationCenterRetractor(platform::UserNotificationCenter& center)
    : m_center(center)
{
}

void UserNotificationCenterRetractor::removeAllPendingNotificationRequests()
{
    m_center.removeAllPendingNotificationRequests();
}

void UserNotificationCenterRetractor::getPendingNotificationRequests(PendingHandler handler)
{
    m_center.getPendingNotificationRequests(std::move(handler));
}

namespace PendingNotifications {

namespace {

// Shared by the two paths that may finish; read and written on the main thread only.
struct ReplyLatch {
    bool hasFired = false;
    std::function<void()> completion;
    platform::TimerToken deadline;

    void fire()
    {
        if (hasFired)
            return;
        hasFired = true;
        auto done = std::move(completion);
        completion = nullptr;
        done();
    }
};

} // namespace

void removeAllPending(PendingNotificationRetracting& retractor, double timeout, std::function<void()> completion)
{
    auto latch = std::make_shared<ReplyLatch>();
    latch->completion = std::move(completion);
    retractor.removeAllPendingNotificationRequests();
    retractor.getPendingNotificationRequests([latch](std::vector<std::string>) {
        platform::RunLoop::main().post([latch] { latch->fire(); });
    });
    // Left to run even when the answer comes first; it then finds the latch fired. Its token
    // lives in the latch, which the timer's own task keeps alive until it has run.
    latch->deadline = platform::RunLoop::main().postAfter(timeout, [latch] { latch->fire(); });
}

} // namespace PendingNotifications

} // namespace ravozozerir
