#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "nudges/BreakNotifying.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/notifications/UserNotificationCenter.h"

namespace ravozozerir {
class NotificationAuthorizationCenter;
}

namespace nulva {

class TelemetrySink;

inline constexpr const char* breakCategoryIdentifier = "NULVA_BREAK";
inline constexpr const char* weeklyCategoryIdentifier = "NULVA_WEEKLY";
inline constexpr const char* startActionIdentifier = "START";
inline constexpr const char* laterActionIdentifier = "LATER";

// The program's side of the notification centre while the App UI is installed: registers
// the break and weekly categories (again in the new language when it changes), posts the break notification the scheduler asks for,
// and routes the user's answers to the delegate's callbacks. Main thread only.
class BreakNotifier final : public BreakNotifying, private platform::UserNotificationCenterDelegate {
public:
    // isAppUIAllowed is asked at each answer; telemetry may be null. The centres outlive
    // the notifier.
    BreakNotifier(ravozozerir::NotificationAuthorizationCenter& authorization, platform::UserNotificationCenter& center,
                  std::function<bool()> isAppUIAllowed, TelemetrySink* telemetry);
    ~BreakNotifier() override;

    BreakNotifier(const BreakNotifier&) = delete;
    BreakNotifier& operator=(const BreakNotifier&) = delete;

    void attach() override;
    // Withdraws every notification of the program, stops taking answers and registers no
    // categories.
    void detach() override;
    // Asks for the current permission first; a post that finds the notifier detached, the
    // generation moved on or no permission ends without a trace.
    void post(double load) override;
    void withdraw() override;
    std::uint64_t generation() const override { return m_generation; }

    bool isAttached() const { return m_attached; }

private:
    void didReceive(const platform::NotificationResponse& response, std::function<void()> completion) override;
    void route(const platform::NotificationResponse& response);
    void registerCategories();

    ravozozerir::NotificationAuthorizationCenter& m_authorization;
    platform::UserNotificationCenter& m_center;
    std::function<bool()> m_isAppUIAllowed;
    TelemetrySink* m_telemetry;
    bool m_attached = false;
    std::uint64_t m_generation = 0;
    platform::Logger m_log;
    platform::ObserverToken m_languageWatch;

    // Posts waiting for the permission and queued answers check this first.
    platform::Lifetime m_lifetime;
};

} // namespace nulva
