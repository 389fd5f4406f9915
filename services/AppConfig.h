#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "services/DistributionChannel.h"

namespace ravozozerir {

// The application's identity and endpoints, handed to the library at launch. A plain value.
struct AppConfig {
    // The maker's web root: an https origin without a path.
    static constexpr std::string_view builtInBackendBaseURL = "https://quorvale.studio";

    std::string slug;
    std::string bundleId;
    std::string appName;
    std::string version;
    std::string build;
    std::string supportEmail;
    std::string backendBaseURL;
    std::optional<std::string> feedURL;
    std::optional<std::string> edDSAPublicKey;
    DistributionChannel channel = DistributionChannel::direct;

    // Reads the rest from the main bundle's info dictionary, with a fallback for every gap.
    AppConfig(std::string slug, std::string supportEmail, std::optional<DistributionChannel> channel = std::nullopt);
    // The same from a given info dictionary (null: none).
    AppConfig(const nlohmann::json& info, std::string slug, std::string supportEmail,
              std::optional<DistributionChannel> channel);
    // Memberwise.
    AppConfig(std::string slug, std::string bundleId, std::string appName, std::string version, std::string build,
              std::string supportEmail, std::string backendBaseURL, std::optional<std::string> feedURL,
              std::optional<std::string> edDSAPublicKey, DistributionChannel channel);

    // appName/version (build B; RavozozeRir), with the raw marketing version.
    std::string userAgent() const;
    // backendBaseURL with path ("/api/telemetry") appended.
    std::string backendURL(std::string_view path) const;
};

// Whether text parses as a URL reference: not empty, only characters a URL may carry,
// well-formed percent escapes.
bool isParsableURL(std::string_view text);

} // namespace ravozozerir
