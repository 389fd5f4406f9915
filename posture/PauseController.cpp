/*
 * Keeps the end time of a pause in step across a published value, a stored preference and a
 * one-shot timer. pause sets all three and resume clears them; the constructor rebuilds the value
 * and the timer from the preference, or removes a preference whose time has passed. isPaused
 * compares the end with the run loop's clock and does not wait for the timer.
 */
#include "posture/PauseController.h"

#include <array>
#include <cassert>

#include "platform/foundation/Bundle.h"

namespace nulva {

namespace {

constexpr std::array allDurations{
    PauseController::Duration::thirtyMinutes,
    PauseController::Duration::oneHour,
    PauseController::Duration::untilTomorrow,
};

constexpr double hour = 3600.0;

// "Plus 6 hours" is read on the wall clock: on a DST day this is still 06:00.
platform::Date sixInTheMorning(const platform::Calendar& calendar, platform::Date day)
{
    const platform::DateComponents parts = calendar.components(day);
    return calendar.date(parts.year, parts.month, parts.day, 6);
}

} // namespace

PauseController::PauseController(platform::UserDefaults& defaults, TelemetrySink* telemetry)
    : m_pausedUntil(std::nullopt)
    , m_defaults(defaults)
    , m_telemetry(telemetry)
    , m_log("studio.quorvale.Nulva", "posture")
{
    // A value of another type is not ours to judge: it stays where it is.
    const std::optional<platform::Date> stored = m_defaults.date(pausedUntilKey);
    if (!stored)
        return;
    // An end equal to the present moment counts as over, just as in isPaused.
    if (*stored > platform::RunLoop::main().now()) {
        m_pausedUntil = *stored;
        armTimer();
    } else {
        m_defaults.remove(pausedUntilKey);
    }
}

PauseController::~PauseController() = default;

bool PauseController::isPaused() const
{
    const auto& until = m_pausedUntil.value();
    return until && *until > platform::RunLoop::main().now();
}

void PauseController::pause(Duration duration)
{
    const platform::Date now = platform::RunLoop::main().now();
    platform::Date until;
    switch (duration) {
    case Duration::thirtyMinutes:
        until = now + 1800.0;
        break;
    case Duration::oneHour:
        until = now + hour;
        break;
    case Duration::untilTomorrow:
        until = untilTomorrowDate(now, platform::Calendar::current());
        break;
    }
    m_pausedUntil = until;
    m_defaults.set(pausedUntilKey, platform::UserDefaults::Value(until));
    armTimer();

    const std::string raw(rawValue(duration));
    m_log.info("paused " + raw);
    if (m_telemetry)
        m_telemetry->track("pause", {{"duration", raw}});
}

void PauseController::resume()
{
    // Reached from a caller as well as from the timer's own callback, so it must work whether or
    // not the timer is still pending.
    m_timer.cancel();
    m_pausedUntil = std::nullopt;
    m_defaults.remove(pausedUntilKey);
    m_log.info("resumed");
}

void PauseController::armTimer()
{
    // The timer of a replaced pause must not fire: its earlier end would resume the new pause too
    // soon.
    m_timer.cancel();
    const auto& until = m_pausedUntil.value();
    if (!until)
        return;
    // The callback captures this, so m_lifetime ties it to the life of the controller.
    m_timer = platform::RunLoop::main().scheduleAt(*until, m_lifetime.whileAlive([this] {
        assert(platform::RunLoop::main().isMainThread());
        resume();
    }));
}

// At 03:00 the result is 06:00 the same day. At 05:30 six is too near, so it is the coming
// midnight. At 23:30 midnight is too near as well, so it is 06:00 tomorrow. At exactly 05:00 the
// first test is strict and midnight is chosen.
platform::Date PauseController::untilTomorrowDate(platform::Date now, const platform::Calendar& calendar)
{
    const platform::Date six = sixInTheMorning(calendar, now);
    if (now < six && six - now > hour)
        return six;
    const platform::Date midnight = calendar.startOfDay(calendar.addingDays(now, 1));
    if (midnight - now >= hour)
        return midnight;
    return sixInTheMorning(calendar, midnight);
}

// These strings are the telemetry values, the ends of the localisation keys and what fromRaw
// accepts, so changing one affects all three uses.
std::string_view rawValue(PauseController::Duration value)
{
    switch (value) {
    case PauseController::Duration::thirtyMinutes:
        return "thirtyMinutes";
    case PauseController::Duration::oneHour:
        return "oneHour";
    case PauseController::Duration::untilTomorrow:
        return "untilTomorrow";
    }
    return {};
}

template<>
std::optional<PauseController::Duration> fromRaw<PauseController::Duration>(std::string_view raw)
{
    // Compares against rawValue instead of a second list of strings, so both directions agree. A
    // duration absent from allDurations could not be parsed; unknown text gives no value.
    for (PauseController::Duration value : allDurations) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

template<>
std::span<const PauseController::Duration> allCases<PauseController::Duration>()
{
    // The span points into a constant of static storage, so callers may keep it.
    return allDurations;
}

std::string title(PauseController::Duration value)
{
    return platform::Bundle::main().localizedString("pause." + std::string(rawValue(value)));
}

} // namespace nulva
