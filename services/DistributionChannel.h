#pragma once

#include <optional>
#include <string_view>

namespace ravozozerir {

// How the application reached the user. The raw values are part of the backend's vocabulary.
enum class DistributionChannel {
    direct,
    appStore,
};

std::string_view rawValue(DistributionChannel channel);
// Exact, case-sensitive match of "direct" or "appStore".
std::optional<DistributionChannel> distributionChannelFromRaw(std::string_view raw);
// The channel of the running application, evaluated at each call. Linux has no app
// store install to detect, so this is always direct.
DistributionChannel currentDistributionChannel();

} // namespace ravozozerir
