/*
 * Picks the localised sentence for a posture state, one key for each case of the switch. The
 * paused, drifting and slouching cases also work a value into the text; when that value is missing
 * or not finite, the first and last use a plainer key and drifting shows 0.
 */
#include "ui/style/StatusLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/foundation/Bundle.h"
#include "ui/style/Formatting.h"

namespace nulva {

namespace {

// Keeps absurd values inside what a "%lld" can take; no real drop or slouch comes near.
std::int64_t wholeNumber(double value)
{
    // Casting a double beyond the int64 range is undefined, so it is clamped first. NaN would pass
    // through the clamp, so callers must check isfinite before.
    constexpr double limit = 1e15;
    return static_cast<std::int64_t>(std::clamp(value, -limit, limit));
}

std::string text(const char* key)
{
    return platform::Bundle::main().localizedString(key);
}

std::string formatted(const char* key, platform::FormatArg arg)
{
    return platform::Bundle::main().localizedFormat(key, {std::move(arg)});
}

} // namespace

std::string statusLine(PostureState state, std::optional<double> drop, std::optional<platform::Date> since,
                       platform::Date now, std::optional<platform::Date> pausedUntil)
{
    switch (state) {
    case PostureState::needsPermission:
        return text("status.needsPermission");
    case PostureState::notConnected:
        return text("status.notConnected");
    case PostureState::unsupportedHeadphones:
        return text("status.unsupported");
    case PostureState::learning:
        return text("status.learning");
    case PostureState::away:
        return text("status.away");
    case PostureState::paused:
        if (pausedUntil && std::isfinite(pausedUntil->timeIntervalSince1970()))
            return formatted("status.pausedUntil %@", formatTimeShort(*pausedUntil));
        return text("status.paused");
    case PostureState::upright:
        return text("status.upright");
    case PostureState::drifting: {
        // Rounds halves away from zero: 12.5 shows as 13.
        const double degrees = drop && std::isfinite(*drop) ? std::round(*drop) : 0.0;
        return formatted("status.drifting %lld", wholeNumber(degrees));
    }
    case PostureState::slouching:
        if (since) {
            // Part minutes are cut off: 119 s gives 1, while 59 s or a since later than now takes
            // the plain text.
            const double minutes = std::trunc(now.timeIntervalSince(*since) / 60);
            if (std::isfinite(minutes) && minutes >= 1)
                return formatted("status.slouchingFor %lld", wholeNumber(minutes));
        }
        return text("status.slouching");
    case PostureState::exercising:
        return text("status.exercising");
    }
    return {};
}

} // namespace nulva
