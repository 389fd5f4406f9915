#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/combine/Combine.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "posture/RawValue.h"
#include "posture/TelemetrySink.h"

namespace nulva {

// The user's manual pause of posture tracking: an end time kept across restarts under
// "nulva.pausedUntil", and a one-shot timer that ends the pause by itself. Main thread only.
class PauseController {
public:
    enum class Duration {
        thirtyMinutes,
        oneHour,
        untilTomorrow,
    };

    static constexpr const char* pausedUntilKey = "nulva.pausedUntil";

    // Restores a stored pause that has not ended yet. Telemetry may be absent.
    explicit PauseController(platform::UserDefaults& defaults, TelemetrySink* telemetry = nullptr);
    ~PauseController();

    PauseController(const PauseController&) = delete;
    PauseController& operator=(const PauseController&) = delete;

    // End of the current pause. Still set for a moment after it has passed (until the timer
    // runs): decide with isPaused().
    const platform::Published<std::optional<platform::Date>>& pausedUntil() const { return m_pausedUntil; }
    bool isPaused() const;

    // Starts a pause or replaces the running one.
    void pause(Duration duration);
    // Ends the pause now; also when none runs.
    void resume();

    // 06:00 this morning when that is more than an hour away, else the coming midnight when
    // that is at least an hour away, else 06:00 tomorrow: never less than an hour.
    static platform::Date untilTomorrowDate(platform::Date now, const platform::Calendar& calendar);

private:
    void armTimer();

    platform::Published<std::optional<platform::Date>> m_pausedUntil;
    platform::UserDefaults& m_defaults;
    platform::TimerToken m_timer;
    TelemetrySink* m_telemetry;
    platform::Logger m_log;
    platform::Lifetime m_lifetime;
};

std::string_view rawValue(PauseController::Duration value);
template<>
std::optional<PauseController::Duration> fromRaw<PauseController::Duration>(std::string_view raw);
template<>
std::span<const PauseController::Duration> allCases<PauseController::Duration>();
// The localised name of the duration ("pause." + raw value).
std::string title(PauseController::Duration value);

} // namespace nulva
