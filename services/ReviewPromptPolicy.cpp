/*
 * Decides from the values passed in, keeping no state, whether the rating request may be shown.
 */
#include "services/ReviewPromptPolicy.h"

#include <limits>

namespace ravozozerir::ReviewPromptPolicy {

namespace {

constexpr double secondsPerDay = 86400.0;

} // namespace

std::int64_t saturatingDifference(std::int64_t a, std::int64_t b)
{
    std::int64_t result = 0;
    if (!__builtin_sub_overflow(a, b, &result))
        return result;
    // A subtraction overflows only when the signs differ, so the sign of b gives the direction:
    // taking away a negative number overflows upwards.
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t saturatingIncrement(std::int64_t value)
{
    return value == std::numeric_limits<std::int64_t>::max() ? value : value + 1;
}

bool isEligible(const RemoteConfigPayload::ReviewPrompt& settings, const Usage& usage, platform::Date now)
{
    if (!settings.enabled || usage.completed || usage.presentations >= settings.maxPrompts)
        return false;
    if (usage.presentations == 0) {
        if (!usage.firstUseAt)
            return false;
        const double wait = double(settings.afterDays) * secondsPerDay;
        return now.timeIntervalSince(*usage.firstUseAt) >= wait && usage.useDays >= settings.minUseDays;
    }
    if (!usage.lastPresentedAt)
        return false;
    // The wait grows with the showings: with repeatAfterDays at 30 it is 30 days after the first
    // and 60 after the second, each measured from the latest showing.
    const double wait = double(usage.presentations) * double(settings.repeatAfterDays) * secondsPerDay;
    return now.timeIntervalSince(*usage.lastPresentedAt) >= wait
        && saturatingDifference(usage.useDays, usage.useDaysAtLastPresentation) >= settings.minUseDays;
}

} // namespace ravozozerir::ReviewPromptPolicy
