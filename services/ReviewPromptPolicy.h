#pragma once

#include <cstdint>
#include <optional>

#include "platform/foundation/Date.h"
#include "services/RemoteConfigPayload.h"

namespace ravozozerir {

// When the rating request may be shown.
namespace ReviewPromptPolicy {

struct Usage {
    std::optional<platform::Date> firstUseAt;
    std::int64_t useDays = 0;
    std::int64_t presentations = 0;
    std::optional<platform::Date> lastPresentedAt;
    std::int64_t useDaysAtLastPresentation = 0;
    bool completed = false;

    bool operator==(const Usage&) const = default;
};

// Never shown: afterDays since the first use and minUseDays days of use. Shown n times:
// n × repeatAfterDays since the last showing and minUseDays more days of use. Waits are
// worked out in doubles and differences saturate, so remote or stored values near the
// ends of 64 bits mean "not yet", never a wrapped-around "now".
bool isEligible(const RemoteConfigPayload::ReviewPrompt& settings, const Usage& usage, platform::Date now);

// a − b, clamped to the 64-bit range.
std::int64_t saturatingDifference(std::int64_t a, std::int64_t b);
// value + 1, clamped.
std::int64_t saturatingIncrement(std::int64_t value);

} // namespace ReviewPromptPolicy

} // namespace ravozozerir
