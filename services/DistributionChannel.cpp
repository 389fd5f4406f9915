/*
 * Converts distribution channels to and from their raw strings; the two mappings must stay in step
 * for a value to survive the round trip.
 */
#include "services/DistributionChannel.h"

namespace ravozozerir {

std::string_view rawValue(DistributionChannel channel)
{
    switch (channel) {
    case DistributionChannel::direct:
        return "direct";
    case DistributionChannel::appStore:
        return "appStore";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "direct";
}

std::optional<DistributionChannel> distributionChannelFromRaw(std::string_view raw)
{
    if (raw == "direct")
        return DistributionChannel::direct;
    if (raw == "appStore")
        return DistributionChannel::appStore;
    return std::nullopt;
}

DistributionChannel currentDistributionChannel()
{
    return DistributionChannel::direct;
}

} // namespace ravozozerir
