/*
 * Runs the bootstrap over services built by the test and checks which steps it takes, and in what
 * order, through one journal. The transport, the launch executor and the hooks for the crash
 * reporter and the install id write into it, so steps from different services line up in a single
 * sequence. The fixture's executors run jobs on the calling thread, so fetch and launch event are
 * over when bootstrap returns, unless a test holds them back on purpose. Results are read from the
 * process-wide published state, which each bootstrap replaces. The last test uses worker pools and
 * a real HTTP transport instead and has to wait for them.
 */
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/net/CurlTransport.h"
#include "services/Quorvale.h"
#include "services/RemoteConfig.h"
#include "services/SparkleFacade.h"
#include "services/Telemetry.h"
#include "tests/services/Fakes.h"
#include "tests/services/LocalHttpServer.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ravozozerir;
using nlohmann::json;

// Bootstrap over services of the test's own, with every step written into one journal.
class QuorvaleTest : public ::testing::Test {
protected:
    // Looks at the state before running the job, on the caller's thread. Looked at afterwards, a
    // state published by the job itself would count as well, and the journal could not tell the
    // two orders apart.
    struct JournalingExecutor : platform::Executor {
        QuorvaleTest* test;
        explicit JournalingExecutor(QuorvaleTest* t)
            : test(t)
        {
        }
        void execute(Job job) override
        {
            test->note(Quorvale::state() ? "launch (state published)" : "launch (no state)");
            job();
        }
    };

    platform::VirtualRunLoop loop;
    nulva::test::TempFolder root;
    platform::UserDefaults defaults;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::mutex mutex;
    std::vector<std::string> journal;
    std::unique_ptr<RemoteConfig> remoteConfig;
    // Its remoteSnapshot callback reads remoteConfig, so it is declared after it and destroyed
    // before it.
    std::unique_ptr<Telemetry> telemetry;

    // The lock allows a step to come from another thread. The tests read the journal without it,
    // once bootstrap has returned.
    void note(std::string step)
    {
        std::lock_guard lock(mutex);
        journal.push_back(std::move(step));
    }

    void SetUp() override
    {
        transport->responder = [this](const platform::HttpRequest& request) {
            const auto path = request.url.substr(request.url.find("/api/"));
            note(request.method + " " + path);
            return FakeTransport::response(path == "/api/config/nulva" ? 500 : 200);
        };
        RemoteConfig::Dependencies remote;
        remote.executor = std::make_shared<platform::InlineExecutor>();
        remote.session = transport;
        remote.applicationSupport = [this] { return root.path(); };
        remoteConfig = std::make_unique<RemoteConfig>(std::move(remote));

        Telemetry::Dependencies events;
        events.executor = std::make_shared<platform::InlineExecutor>();
        events.session = transport;
        events.remoteSnapshot = [this] { return remoteConfig->snapshot(); };
        // Telemetry asks for the identifier when it is configured, so the question serves as the
        // journal's mark for that step.
        events.installId = [this](const std::string& bundleId) {
            note("telemetry configured");
            return "id-of-" + bundleId;
        };
        telemetry = std::make_unique<Telemetry>(std::move(events));
    }

    // The service pointers refer to objects the fixture owns. Each call returns a fresh bundle,
    // which a test can alter before it hands it to bootstrap; a null sparkle leaves the updater
    // out.
    Quorvale::Services services()
    {
        Quorvale::Services s;
        s.remoteConfig = remoteConfig.get();
        s.telemetry = telemetry.get();
        s.sparkle = nullptr;
        s.launchExecutor = std::make_shared<JournalingExecutor>(this);
        s.installCrashReporter = [this](const AppConfig&) -> const CrashReporter* {
            note("crash reporter installed");
            return nullptr;
        };
        s.installId = [](const std::string& bundleId) { return "id-of-" + bundleId; };
        s.session = transport;
        s.defaults = &defaults;
        s.localeIdentifier = [] { return std::string("en_GB"); };
        return s;
    }

    // The base URL is not dialled in the fixture's tests, since the fake transport answers in its
    // place. Only the bundle identifier varies, to tell one bootstrap from another.
    static AppConfig config(const std::string& bundleId = "studio.quorvale.Nulva")
    {
        return AppConfig("nulva", bundleId, "Nulva", "1.4", "27", "s", "http://127.0.0.1:9", std::nullopt,
                         std::nullopt, DistributionChannel::direct);
    }
};

TEST_F(QuorvaleTest, runsTheStepsInOrderAndReportsTheLaunch)
{
    Quorvale::bootstrap(config(), Quorvale::BootstrapOptions::standard(), services());
    EXPECT_EQ(journal, (std::vector<std::string>{"crash reporter installed", "telemetry configured",
                                                 "launch (state published)", "GET /api/config/nulva",
                                                 "POST /api/telemetry"}));
    // The launch event is the last step of the journal, after the fetch, so the last request is
    // the telemetry post.
    const auto launch = json::parse(transport->requests().back().body);
    EXPECT_EQ(launch["event"], "app.launch");
    EXPECT_EQ(launch["props"], (json{{"locale", "en_GB"}}));

    EXPECT_EQ(Quorvale::config()->bundleId, "studio.quorvale.Nulva");
    EXPECT_TRUE(Quorvale::reviewPrompt());
    EXPECT_EQ(Quorvale::installId(), "id-of-studio.quorvale.Nulva");
    // The hook returned null, and the state carries that result as it is.
    EXPECT_EQ(Quorvale::state()->crashReporter, nullptr);
}

// The launch event goes out with the identifier that stays: one the keyring answers late takes
// the file's copy's place in telemetry first.
TEST_F(QuorvaleTest, theLaunchEventWaitsForTheSettledIdentifier)
{
    // Captured by reference below, so telemetry gets whatever value stands here at the moment it
    // asks.
    std::string identity = "from-the-file";
    Telemetry::Dependencies events;
    events.executor = std::make_shared<platform::InlineExecutor>();
    events.session = transport;
    events.remoteSnapshot = [this] { return remoteConfig->snapshot(); };
    events.installId = [&](const std::string&) { return identity; };
    telemetry = std::make_unique<Telemetry>(std::move(events));
    std::vector<std::function<void(bool)>> waiting;
    auto s = services();
    s.telemetry = telemetry.get();
    // Keeps the handlers without running them, which leaves the identity unsettled until the test
    // calls them.
    s.whenIdentitySettled = [&](const std::string& bundleId, std::function<void(bool)> handler) {
        EXPECT_EQ(bundleId, "studio.quorvale.Nulva");
        waiting.push_back(std::move(handler));
    };

    Quorvale::bootstrap(config(), Quorvale::BootstrapOptions::standard(), s);
    // This telemetry has an identifier hook that writes no journal entry, so "telemetry
    // configured" cannot appear. What counts is that the fetch has gone out and no POST has.
    EXPECT_EQ(journal, (std::vector<std::string>{"crash reporter installed", "launch (state published)",
                                                 "GET /api/config/nulva"}));
    ASSERT_EQ(waiting.size(), 2u);

    identity = "from-the-keyring";
    // Run in the order they were registered, and only after the identifier has changed. The event
    // that follows must carry the new value, not the one from the file.
    for (const auto& handler : waiting)
        handler(true);
    // One configuration fetch and one launch event.
    ASSERT_EQ(transport->requests().size(), 2u);
    const auto launch = json::parse(transport->requests().back().body);
    EXPECT_EQ(launch["event"], "app.launch");
    EXPECT_EQ(launch["installId"], "from-the-keyring");
}

TEST_F(QuorvaleTest, withEveryOptionOffStillLoadsTheRemoteConfiguration)
{
    Quorvale::bootstrap(config(), Quorvale::BootstrapOptions{false, false, false}, services());
    // The crash reporter, the telemetry set-up and the launch event are gone from the journal. The
    // launch task and its fetch depend on none of the three options.
    EXPECT_EQ(journal, (std::vector<std::string>{"launch (state published)", "GET /api/config/nulva"}));
    EXPECT_FALSE(telemetry->isConfigured());
    EXPECT_TRUE(Quorvale::reviewPrompt()) << "the review prompt is always built";
}

// Readers on other threads keep what they read: a second bootstrap publishes a new state
// and never changes or frees the one they hold.
TEST_F(QuorvaleTest, aSecondCallPublishesANewStateWithoutDisturbingReaders)
{
    Quorvale::bootstrap(config("first.bundle"), Quorvale::BootstrapOptions::standard(), services());
    // Both are taken before the second bootstrap, so the comparisons below set a held state
    // against the one that replaced it.
    const auto first = Quorvale::state();
    const auto firstPrompt = Quorvale::reviewPrompt();
    Quorvale::bootstrap(config("second.bundle"), Quorvale::BootstrapOptions::standard(), services());
    EXPECT_EQ(first->config.bundleId, "first.bundle");
    EXPECT_EQ(Quorvale::config()->bundleId, "second.bundle");
    EXPECT_NE(Quorvale::reviewPrompt(), firstPrompt);
    EXPECT_EQ(Quorvale::installId(), "id-of-second.bundle");
    // Each bootstrap sends a fetch and a launch event: 2 x 2 = 4.
    EXPECT_EQ(transport->requests().size(), 4u) << "a second launch task and fetch";
}

TEST_F(QuorvaleTest, theReviewPromptReadsTheRemoteSettingsAtEachCall)
{
    // All the limits in this document are 0 and maxPrompts is 9, so once it is in force the
    // enabled flag is what turns eligibility off.
    transport->responder = [](const platform::HttpRequest& request) {
        if (request.url.ends_with("/api/config/nulva"))
            return FakeTransport::response(
                200, R"({"features":{},"telemetry":{"enabled":true},"reviewPrompt":{"enabled":false,"afterDays":0,"minUseDays":0,"repeatAfterDays":0,"maxPrompts":9}})");
        return FakeTransport::response(200);
    };
    defaults.set(ReviewPrompt::firstUseAtKey, platform::UserDefaults::Value(0.0));
    auto options = Quorvale::BootstrapOptions{false, false, false};
    auto s = services();
    s.launchExecutor = std::make_shared<platform::InlineExecutor>();
    // Before the fetch the built-in settings apply; the prompt is built before the launch task runs.
    struct Deferred : platform::Executor {
        Job job;
        // Holds a single job for the test to run by hand; a second execute would replace the
        // first.
        void execute(Job j) override { job = std::move(j); }
    };
    auto deferred = std::make_shared<Deferred>();
    s.launchExecutor = deferred;
    Quorvale::bootstrap(config(), options, s);
    // Just meets the built-in minUseDays of 5, while the first use at 0 satisfies afterDays. It is
    // written after the bootstrap and still counts, because eligibility is worked out at each
    // call.
    defaults.set(ReviewPrompt::useDaysKey, 5);
    EXPECT_TRUE(Quorvale::reviewPrompt()->isEligible());
    // Runs the fetch on this thread, so the remote settings are in force when it returns. The
    // prompt is the one built earlier.
    deferred->job();
    EXPECT_FALSE(Quorvale::reviewPrompt()->isEligible()) << "switched off remotely";
}

TEST_F(QuorvaleTest, theUpdaterFacadeStartsOnce)
{
    auto s = services();
    // One facade serves the whole process and keeps the bundle of its first start. The logger can
    // name first.bundle only if no earlier test has started it; the fixture's default of null
    // leaves it alone.
    s.sparkle = &SparkleFacade::shared();
    Quorvale::bootstrap(config("first.bundle"), Quorvale::BootstrapOptions::standard(), s);
    Quorvale::bootstrap(config("second.bundle"), Quorvale::BootstrapOptions::standard(), s);
    EXPECT_TRUE(SparkleFacade::shared().isStarted());
    EXPECT_EQ(SparkleFacade::shared().logger().subsystem(), "first.bundle");
    EXPECT_EQ(SparkleFacade::shared().logger().category(), "Sparkle");
}

// The real launch task against a backend that holds the request, and against none at all.
TEST(QuorvaleLaunchTest, returnsBeforeTheNetworkAnswers)
{
    platform::VirtualRunLoop loop;
    nulva::test::TempFolder root;
    platform::UserDefaults defaults;
    LocalHttpServer server;
    ScriptedResponse held{200, {}, R"({"features":{},"telemetry":{"enabled":true}})", false, true};
    // The server keeps this answer back until release() below, which leaves the fetch open for as
    // long as the test needs.
    server.script("GET", "/api/config/nulva", {held});

    auto pool = std::make_shared<platform::WorkerPool>(2, "test-launch");
    RemoteConfig::Dependencies remote;
    remote.executor = std::make_shared<platform::WorkerPool>(1, "test-actor");
    remote.session = std::make_shared<platform::CurlTransport>();
    remote.applicationSupport = [&] { return root.path(); };
    RemoteConfig remoteConfig(std::move(remote));

    // Telemetry is not set: with the three options off, bootstrap does without it.
    Quorvale::Services s;
    s.remoteConfig = &remoteConfig;
    s.launchExecutor = pool;
    s.installId = [](const std::string&) { return std::string("id"); };
    s.defaults = &defaults;
    const AppConfig config("nulva", "studio.quorvale.Nulva", "Nulva", "1.4", "27", "s", server.baseURL(), std::nullopt,
                           std::nullopt, DistributionChannel::direct);
    Quorvale::bootstrap(config, Quorvale::BootstrapOptions{false, false, false}, s);
    EXPECT_TRUE(Quorvale::config());
    // Waits until the request has arrived. Without this, hasFetched() could be false simply
    // because the launch task had not begun, and the check would prove nothing.
    ASSERT_TRUE(server.waitForRequests("/api/config/nulva", 1));
    EXPECT_FALSE(remoteConfig.hasFetched()) << "the fetch is still held by the backend";
    server.release();
    ASSERT_TRUE(pool->waitUntilIdle(20));

    // No backend at all: the same, and the default payload stays in force.
    const AppConfig down("nulva", "b", "Nulva", "1.4", "27", "s", "http://127.0.0.1:1", std::nullopt, std::nullopt,
                         DistributionChannel::direct);
    Quorvale::bootstrap(down, Quorvale::BootstrapOptions{false, false, false}, s);
    // Checked before the wait, since the new state is published whatever becomes of the fetch.
    EXPECT_EQ(Quorvale::config()->bundleId, "b");
    // The launch task uses remoteConfig, a local of this test, so it has to be finished before the
    // test returns.
    ASSERT_TRUE(pool->waitUntilIdle(20));
}

} // namespace
