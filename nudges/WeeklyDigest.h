#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nudges/NudgeService.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "posture/DayLog.h"

namespace platform {
class SessionMonitor;
class UserNotificationCenter;
} // namespace platform

namespace ravozozerir {
class NotificationAuthorizationCenter;
}

namespace nulva {

class HistoryStore;
class PostureSettings;
class TelemetrySink;

// Once per calendar week, a notification that sums up the last seven days: the share of
// tracked time upright or drifting, the time tracked, the best day and the worst hour. Checks
// every 15 minutes, on waking and 30 s after start; remembers the week it handled. Main
// thread only.
class WeeklyDigest final : public NudgeService {
public:
    static constexpr const char* sentForKey = "nulva.weeklyDigestSentFor";
    static constexpr double checkInterval = 900;
    static constexpr double launchDelay = 30;
    // Less tracked time than this makes the week handled without a notification.
    static constexpr std::int64_t minimumTrackedSeconds = 1800;

    struct Services {
        PostureSettings& settings;
        HistoryStore& history;
        ravozozerir::NotificationAuthorizationCenter& authorization;
        // Its did-wake events trigger a check.
        platform::SessionMonitor& session;
        platform::UserNotificationCenter& center;
        // Null: no usage events.
        TelemetrySink* telemetry = nullptr;
        // The user's calendar at the time of asking; the current one unless given.
        std::function<platform::Calendar()> calendar;
    };

    explicit WeeklyDigest(Services services);
    ~WeeklyDigest() override;

    WeeklyDigest(const WeeklyDigest&) = delete;
    WeeklyDigest& operator=(const WeeklyDigest&) = delete;

    // The timer, the wake observer and the check 30 s from now; nothing while started.
    void start() override;
    void stop() override;

    // The decision step; the post waits for the current permission.
    void check(platform::Date now);

    // The body: the score and tracked-time line, then the best day's and the worst hour's
    // where there are such, joined by one space. Texts in the interface language.
    static std::string summaryText(const std::vector<DayLog>& days, double score, const platform::Calendar& calendar);

    bool isStarted() const { return m_timer.isActive(); }
    bool isChecking() const { return m_isChecking; }

private:
    void post(const std::string& body);
    platform::Calendar calendar() const;

    Services m_services;
    platform::TimerToken m_timer;
    platform::ObserverToken m_wakeObserver;
    platform::TimerToken m_launchCheck;
    bool m_isChecking = false;
    platform::Logger m_log;

    // Timers, the wake observer and the permission's answer check this first.
    platform::Lifetime m_lifetime;
};

} // namespace nulva
