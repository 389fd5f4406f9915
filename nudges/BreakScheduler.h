#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "nudges/BreakScheduling.h"
#include "platform/combine/Combine.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "posture/BreakLevel.h"
#include "posture/PostureState.h"

namespace nulva {

class MeetingMonitor;
class PostureEngine;
class PostureSettings;
class TelemetrySink;

// Decides when a neck break is due from the neck load, the posture state, the break level
// and the quiet-time monitor, and keeps the one due flag. When a break becomes due it asks,
// at most twice per due episode, for a notification; the delegate connects the callbacks to
// the notifier and the status item. Main thread only.
class BreakScheduler final : public BreakScheduling {
public:
    static constexpr const char* lastRoutineAtKey = "nulva.lastRoutineAt";
    static constexpr const char* snoozedUntilKey = "nulva.breakSnoozedUntil";
    // After a counted break, between the first notification and the reminder, and snoozed.
    static constexpr double minimumGap = 1200;
    static constexpr double reminderGap = 1200;
    static constexpr double snoozeLength = 1200;
    static constexpr std::int64_t maximumNotifications = 2;
    static constexpr double throttleInterval = 2;

    // The load that makes a break due, and the load below which a due break ends (the
    // threshold less 0.2, written out so that a load of exactly that value keeps it).
    struct Levels {
        double threshold;
        double end;
    };
    static Levels levels(BreakLevel level);

    // What the scheduler reads of the posture engine, and the reset of a counted break.
    class Engine {
    public:
        virtual ~Engine() = default;
        virtual const platform::Published<PostureState>& state() const = 0;
        virtual const platform::Published<double>& load() const = 0;
        // Working seconds 0, no recent slouch episodes, the working time saved.
        virtual void restartWorkingTime() = 0;
    };
    // Over the posture engine itself.
    static std::unique_ptr<Engine> engineOf(PostureEngine& engine);

    // Restores the last counted break and a snooze still ahead from the settings' defaults.
    // telemetry may be null.
    BreakScheduler(std::unique_ptr<Engine> engine, PostureSettings& settings, MeetingMonitor& meeting,
                   TelemetrySink* telemetry);
    ~BreakScheduler() override;

    BreakScheduler(const BreakScheduler&) = delete;
    BreakScheduler& operator=(const BreakScheduler&) = delete;

    void start() override;
    void cancelSubscriptions() override;
    const platform::Published<bool>& isDue() const override { return m_isDue; }
    void setDue(bool due) override;
    void snoozeBreak() override;
    void recordBreakTaken() override;

    // The decision step, with the engine's and the settings' values read afresh.
    void evaluateBreak(platform::Date now);

    bool isStarted() const { return !m_cancellables.empty(); }
    const std::optional<platform::Date>& snoozedUntil() const { return m_snoozedUntil; }
    const std::optional<platform::Date>& lastNotifiedAt() const { return m_lastNotifiedAt; }
    std::int64_t notificationsSent() const { return m_notificationsSent; }
    const std::optional<platform::Date>& lastBreakAt() const { return m_lastBreakAt; }

private:
    void notifyBreak(platform::Date now);
    // Sets a persisted date: stored under key, or the key removed for none.
    void assign(std::optional<platform::Date>& field, const char* key, std::optional<platform::Date> date);
    void queueEvaluation();
    void track(const char* event);
    double currentLoad() const;

    platform::Published<bool> m_isDue{false};
    std::unique_ptr<Engine> m_engine;
    PostureSettings& m_settings;
    MeetingMonitor& m_meeting;
    std::vector<platform::AnyCancellable> m_cancellables;
    std::optional<platform::Date> m_snoozedUntil;
    std::optional<platform::Date> m_lastNotifiedAt;
    std::int64_t m_notificationsSent = 0;
    std::optional<platform::Date> m_lastBreakAt;
    TelemetrySink* m_telemetry;
    platform::Logger m_log;

    // Subscriptions and queued evaluations check this before touching the scheduler.
    platform::Lifetime m_lifetime;
};

} // namespace nulva
