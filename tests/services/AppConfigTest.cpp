/*
 * Checks how the app's settings are read from a JSON info dictionary, with a fallback for each
 * missing or mistyped value, and how the user agent and backend addresses are built from them. It
 * also pins the exact spelling of the distribution channel names and the reduction of loose
 * version texts to three numbers. The tests are independent of each other and share no state.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "services/AppConfig.h"
#include "services/AppVersion.h"
#include "services/DistributionChannel.h"

namespace {

using namespace ravozozerir;
using nlohmann::json;

TEST(AppConfigTest, takesStringInfoValuesAndFallsBackForEveryGap)
{
    // A null JSON value stands for having no info at all, so each field shows its fallback. The
    // version falls back to 0.0.0 here, while AppVersion::normalize turns a missing version into
    // 1.0.0.
    const AppConfig empty(json(), "nulva", "help@example.invalid", std::nullopt);
    EXPECT_EQ(empty.bundleId, "unknown.bundle");
    EXPECT_EQ(empty.appName, "nulva");
    EXPECT_EQ(empty.version, "0.0.0");
    EXPECT_EQ(empty.build, "0");
    EXPECT_FALSE(empty.feedURL);
    EXPECT_FALSE(empty.edDSAPublicKey);
    EXPECT_EQ(empty.backendBaseURL, AppConfig::builtInBackendBaseURL);
    EXPECT_EQ(empty.channel, DistributionChannel::direct);
    EXPECT_EQ(empty.supportEmail, "help@example.invalid");

    const json info = {
        {"CFBundleIdentifier", "studio.quorvale.Nulva"},
        {"CFBundleName", ""},
        {"CFBundleShortVersionString", " 1.4 "},
        {"CFBundleVersion", 27},
        {"SUFeedURL", "https://example.invalid/appcast.xml"},
        {"SUPublicEDKey", "key"},
    };
    // Only a missing or non-string value triggers a fallback. The config neither trims nor
    // normalizes, and the channel passed in replaces the default.
    const AppConfig config(info, "nulva", "help@example.invalid", DistributionChannel::appStore);
    EXPECT_EQ(config.bundleId, "studio.quorvale.Nulva");
    EXPECT_EQ(config.appName, "") << "an empty string is a value";
    EXPECT_EQ(config.version, " 1.4 ") << "taken as stored";
    EXPECT_EQ(config.build, "0") << "a number is not a string";
    EXPECT_EQ(config.feedURL, "https://example.invalid/appcast.xml");
    EXPECT_EQ(config.edDSAPublicKey, "key");
    EXPECT_EQ(config.channel, DistributionChannel::appStore);
}

TEST(AppConfigTest, feedURLIsAbsentUnlessItParses)
{
    // A string must parse as a URL: %20 is a valid escape while %zz is not. Numbers and arrays
    // count as absent, even an array that holds a URL.
    const struct {
        json value;
        bool present;
    } cases[] = {
        {"https://example.invalid/feed.xml?x=1%20", true},
        {"not a url", false},
        {"", false},
        {"https://example.invalid/%zz", false},
        {42, false},
        {json::array({"https://x.invalid"}), false},
    };
    for (const auto& c : cases) {
        const AppConfig config(json{{"SUFeedURL", c.value}}, "nulva", "s", std::nullopt);
        EXPECT_EQ(config.feedURL.has_value(), c.present) << c.value.dump();
    }
}

TEST(AppConfigTest, userAgentUsesTheRawVersionAndBackendPathsAppendToTheOrigin)
{
    // This constructor takes the finished fields directly, without any JSON. The version stays
    // "1.4" in the user agent and is not padded to 1.4.0.
    const AppConfig config("nulva", "b", "Nulva", "1.4", "27", "s", "http://127.0.0.1:8080", std::nullopt,
                           std::nullopt, DistributionChannel::direct);
    EXPECT_EQ(config.userAgent(), "Nulva/1.4 (build 27; RavozozeRir)");
    EXPECT_EQ(config.backendURL("/api/telemetry"), "http://127.0.0.1:8080/api/telemetry");
    EXPECT_TRUE(AppConfig::builtInBackendBaseURL.starts_with("https://"));
    EXPECT_EQ(std::string(AppConfig::builtInBackendBaseURL).find('/', 8), std::string::npos) << "an origin, no path";
}

TEST(DistributionChannelTest, rawValuesMatchExactly)
{
    EXPECT_EQ(rawValue(DistributionChannel::direct), "direct");
    EXPECT_EQ(rawValue(DistributionChannel::appStore), "appStore");
    EXPECT_EQ(distributionChannelFromRaw("direct"), DistributionChannel::direct);
    EXPECT_EQ(distributionChannelFromRaw("appStore"), DistributionChannel::appStore);
    // Matching is case-sensitive and does not trim; an unknown name gives no value instead of a
    // default channel.
    for (const char* raw : {"Direct", "appstore", "APPSTORE", "", " direct"})
        EXPECT_FALSE(distributionChannelFromRaw(raw)) << raw;
    EXPECT_EQ(currentDistributionChannel(), DistributionChannel::direct);
}

TEST(AppVersionTest, normalizesToThreeComponents)
{
    // Empty components are dropped, the first three are kept and missing ones become 0, so "1..2"
    // gives 1.2.0. A component counts by its leading digits: "2b3" is 2 and "beta" is 0. A text
    // that does not begin with a number after trimming gives 1.0.0 as a whole. Some literals are
    // split because a hex escape would otherwise swallow the digit that follows it.
    const struct {
        std::optional<std::string> input;
        const char* expected;
    } cases[] = {
        {std::nullopt, "1.0.0"},
        {"", "1.0.0"},
        {"   ", "1.0.0"},
        {"beta", "1.0.0"},
        {"r1.2", "1.0.0"},
        {"\n1.2", "1.0.0"},
        {"2", "2.0.0"},
        {"1.2", "1.2.0"},
        {"1.2.3.4", "1.2.3"},
        {" 1.2.3 ", "1.2.3"},
        {"1.2.3\n", "1.2.3"},
        {"01.002", "1.2.0"},
        {"1.2b3", "1.2.0"},
        {"1.beta.3", "1.0.3"},
        {"1..2", "1.2.0"},
        {"1.99999999999999999999", "1.0.0"},
        {"\xC2\xBD", "0.0.0"},                        // the vulgar fraction one half
        // Space separators and the tab are trimmed; line breaks are not.
        {"\t\xC2\xA0" "1.2\xE3\x80\x80", "1.2.0"},    // tab, no-break space, ideographic space
        {"\xE2\x80\xA8" "1.2", "1.0.0"},              // line separator stays
        {"1.2.3\r", "1.2.3"},
        // Numbers that are not ASCII digits, and int64 overflow, give 0.
        {"\xEF\xBC\x91.2", "0.2.0"},                  // full-width one
        {"\xD9\xA3.1", "0.1.0"},                      // Arabic-Indic three
        {"9223372036854775807", "9223372036854775807.0.0"},
        {"9223372036854775808.1", "0.1.0"},
        {".1.2", "1.2.0"},
        {"1.2.", "1.2.0"},
        {"...", "1.0.0"},
        {"\xFF" "1.2", "1.0.0"},                      // not UTF-8
    };
    for (const auto& c : cases) {
        const auto view = c.input ? std::optional<std::string_view>(*c.input) : std::nullopt;
        EXPECT_EQ(AppVersion::normalize(view), c.expected) << (c.input ? *c.input : "(none)");
    }
}

} // namespace
