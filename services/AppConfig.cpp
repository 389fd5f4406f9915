/*
 * Builds the configuration either from an info dictionary, where each missing or non-string entry
 * gets a fallback or stays empty, or from values given one by one. The finished value then
 * composes the user agent and backend addresses from its own fields.
 */
#include "services/AppConfig.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"

namespace ravozozerir {

namespace {

// Only string values count; any other type is missing.
std::optional<std::string> infoText(const nlohmann::json& info, const char* key)
{
    // Checked first, so a null info dictionary reads as one with every key missing.
    if (!info.is_object())
        return std::nullopt;
    const auto it = info.find(key);
    if (it == info.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

// Checks characters only, not structure: a lone "::" passes, while a space or a non-ASCII byte
// fails.
bool isParsableURL(std::string_view text)
{
    if (text.empty())
        return false;
    static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            continue;
        if (c == '%') {
            // Both hex digits must lie inside the text. In "a%4" the percent is at 1 and 1 + 2
            // reaches the size 3, so it fails; "%41" passes.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
                return false;
            // Skips the two digits; the loop's own step moves past the last of them.
            i += 2;
            continue;
        }
        if (allowed.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

AppConfig::AppConfig(std::string slug, std::string supportEmail, std::optional<DistributionChannel> channel)
    : AppConfig(platform::Bundle::main().infoDictionary(), std::move(slug), std::move(supportEmail), channel)
{
}

AppConfig::AppConfig(const nlohmann::json& info, std::string slugValue, std::string supportEmailValue,
                     std::optional<DistributionChannel> channelOverride)
    : slug(std::move(slugValue))
    , supportEmail(std::move(supportEmailValue))
    , backendBaseURL(builtInBackendBaseURL)
{
    bundleId = infoText(info, "CFBundleIdentifier").value_or("unknown.bundle");
    // Falls back to the member slug, which is already set; slugValue has been moved from by now.
    appName = infoText(info, "CFBundleName").value_or(slug);
    version = infoText(info, "CFBundleShortVersionString").value_or("0.0.0");
    build = infoText(info, "CFBundleVersion").value_or("0");
    // A feed that does not parse leaves feedURL empty, just like a missing one. The key below is
    // taken unchecked.
    if (auto feed = infoText(info, "SUFeedURL"); feed && isParsableURL(*feed))
        feedURL = std::move(feed);
    edDSAPublicKey = infoText(info, "SUPublicEDKey");
    channel = channelOverride ? *channelOverride : currentDistributionChannel();
}

AppConfig::AppConfig(std::string slugValue, std::string bundleIdValue, std::string appNameValue,
                     std::string versionValue, std::string buildValue, std::string supportEmailValue,
                     std::string backendBaseURLValue, std::optional<std::string> feedURLValue,
                     std::optional<std::string> edDSAPublicKeyValue, DistributionChannel channelValue)
    : slug(std::move(slugValue))
    , bundleId(std::move(bundleIdValue))
    , appName(std::move(appNameValue))
    , version(std::move(versionValue))
    , build(std::move(buildValue))
    , supportEmail(std::move(supportEmailValue))
    , backendBaseURL(std::move(backendBaseURLValue))
    , feedURL(std::move(feedURLValue))
    , edDSAPublicKey(std::move(edDSAPublicKeyValue))
    , channel(channelValue)
{
}

// Name "Foo", version "2.1" and build "7" give "Foo/2.1 (build 7; RavozozeRir)".
std::string AppConfig::userAgent() const
{
    return appName + "/" + version + " (build " + build + "; RavozozeRir)";
}

std::string AppConfig::backendURL(std::string_view path) const
{
    std::string base = backendBaseURL;
    // Drops all trailing slashes, so "host//" with "/api" gives "host/api". No slash is added: the
    // path must bring its own, or "api" would give "hostapi".
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + std::string(path);
}

} // namespace ravozozerir
