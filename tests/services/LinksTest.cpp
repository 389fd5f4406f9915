/*
 * Checks the addresses LegalLinks builds and the way TipJar::open reports and opens the tip page.
 * The link tests compare whole strings built on webRoot(), so they hold for whatever root is in
 * use. The tip test runs on a fixture that joins a real Telemetry to a FakeTransport through an
 * inline executor, so the order of sending the event and opening the page can be observed without
 * waiting.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/appkit/RecordingUrlOpener.h"
#include "services/LegalLinks.h"
#include "services/Telemetry.h"
#include "services/TipJar.h"
#include "tests/services/Fakes.h"

namespace {

using namespace ravozozerir;

TEST(LegalLinksTest, fixedLinksHangFromTheWebRoot)
{
    const std::string& root = LegalLinks::webRoot();
    // An assertion that ends the test here, because root.back() below is undefined on an empty
    // string.
    ASSERT_TRUE(root.starts_with("https://"));
    EXPECT_NE(root.back(), '/');
    EXPECT_EQ(LegalLinks::privacy(), root + "/legal/privacy");
    EXPECT_EQ(LegalLinks::terms(), root + "/legal/terms");
    EXPECT_EQ(LegalLinks::moreApps(), root + "/apps");
    EXPECT_EQ(LegalLinks::website(), root);
    EXPECT_EQ(LegalLinks::supportMail(), "mailto:" + LegalLinks::supportAddress());
    EXPECT_EQ(&LegalLinks::privacy(), &LegalLinks::privacy()) << "built once";
    EXPECT_EQ(LegalLinks::appPage("nulva"), root + "/apps/nulva");
    EXPECT_EQ(LegalLinks::appSubpage("nulva", "faq"), root + "/apps/nulva/faq");
}

TEST(LegalLinksTest, feedbackKeepsItsItemsInOrderAndEncodesEveryValueStrictly)
{
    const std::string base = LegalLinks::webRoot() + "/feedback?";
    struct Case {
        std::string slug;
        std::optional<std::string> version;
        DistributionChannel channel;
        std::string query;
    };
    // A missing version drops the whole v item instead of sending an empty one. The letter ü is
    // two bytes in UTF-8 and so becomes %C3%BC, while ~ . _ and - are unreserved and stay as they
    // are.
    const Case cases[] = {
        {"nulva", "1.2.0", DistributionChannel::direct, "app=nulva&v=1.2.0&ch=direct"},
        {"nulva", std::nullopt, DistributionChannel::appStore, "app=nulva&ch=appStore"},
        {"my app", std::nullopt, DistributionChannel::direct, "app=my%20app&ch=direct"},
        // Characters that would end or add a query item, or end the query, stay inside the value.
        {"a&ch=appStore", "1+2=3#x", DistributionChannel::direct, "app=a%26ch%3DappStore&v=1%2B2%3D3%23x&ch=direct"},
        {"ü/?", "~._-", DistributionChannel::direct, "app=%C3%BC%2F%3F&v=~._-&ch=direct"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LegalLinks::feedback(c.slug, c.version, c.channel), base + c.query) << c.slug;
}

class TipJarTest : public ::testing::Test {
protected:
    TipJarTest()
    {
        Telemetry::Dependencies dependencies;
        dependencies.executor = std::make_shared<platform::InlineExecutor>();
        dependencies.session = transport;
        dependencies.remoteSnapshot = [] { return std::make_shared<const RemoteConfigPayload>(); };
        dependencies.installId = [](const std::string&) { return std::string("install-1"); };
        telemetry = std::make_unique<Telemetry>(dependencies);
        telemetry->configure(AppConfig("nulva", "studio.quorvale.Nulva", "Nulva", "1.4", "27", "s",
                                       "http://127.0.0.1:9", std::nullopt, std::nullopt, DistributionChannel::direct));
    }

    // Shared with Telemetry, so the test can read what was sent after handing it over. The
    // initializer runs before the constructor body that uses it.
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::unique_ptr<Telemetry> telemetry;
    platform::RecordingUrlOpener opener;
};

TEST_F(TipJarTest, reportsTheTipBeforeOpeningThePageOncePerCall)
{
    std::vector<std::size_t> eventsSentWhenOpened;
    // The count is taken at the moment of opening. Seeing 1 and then 2 proves that each event was
    // sent before its own page opened; counting after both calls could not show that.
    opener.onOpen = [&](const std::string&) { eventsSentWhenOpened.push_back(transport->count()); };

    TipJar::open("sidebar", *telemetry, opener);
    TipJar::open("about", *telemetry, opener);

    EXPECT_EQ(opener.opened, (std::vector<std::string>{LegalLinks::tipJar(), LegalLinks::tipJar()}));
    EXPECT_EQ(eventsSentWhenOpened, (std::vector<std::size_t>{1, 2}));
    const auto requests = transport->requests();
    // The two bodies are indexed below, so a wrong count must stop the test.
    ASSERT_EQ(requests.size(), 2u);
    const auto first = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(first["event"], "tip.open");
    EXPECT_EQ(first["props"], (nlohmann::json{{"from", "sidebar"}}));
    EXPECT_EQ(nlohmann::json::parse(requests[1].body)["props"]["from"], "about");
}

} // namespace
