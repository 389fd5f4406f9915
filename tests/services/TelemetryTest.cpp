/*
 * Checks how an event travels from a property map to a JSON body and on to an HTTP POST, and where
 * it is dropped on the way. The first tests need no transport: they look at the type picked for a
 * property value and at the text that is built or refused. The fixture then drives a whole
 * Telemetry on an inline executor, so a send is over when track returns and the recorded requests
 * can be read at once. The last test uses a worker pool, curl and a local server instead, and so
 * has to wait. An event tracked before configure is lost.
 */
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/net/CurlTransport.h"
#include "services/Telemetry.h"
#include "tests/services/Fakes.h"
#include "tests/services/LocalHttpServer.h"

namespace {

using namespace ravozozerir;
using nlohmann::json;

TEST(TelemetryValueTest, picksTheAlternativeByType)
{
    const platform::Date date(1700000000);
    // Each entry aims at one conversion. Shifting 1 by 40 bits needs more than 32 bits, so a
    // narrowing to int would show, and the largest unsigned 64-bit value has no signed
    // counterpart.
    const TelemetryProperties properties{
        {"literal", "x"}, {"string", std::string("y")}, {"int", 1}, {"long", std::int64_t(1) << 40},
        {"unsigned", 7u}, {"double", 2.5}, {"float", 0.5f}, {"bool", true}, {"date", date},
        {"huge", std::numeric_limits<std::uint64_t>::max()},
    };
    // The lambda returns the variant by value, so each std::get below reads from a temporary that
    // lives until the end of its own EXPECT statement.
    const auto& at = [&](const char* key) { return properties.at(key).storage(); };
    EXPECT_EQ(std::get<std::string>(at("literal")), "x") << "a string literal is text, not a boolean";
    EXPECT_EQ(std::get<std::string>(at("string")), "y");
    EXPECT_EQ(std::get<std::int64_t>(at("int")), 1) << "1 is an integer, not a double";
    EXPECT_EQ(std::get<std::int64_t>(at("long")), std::int64_t(1) << 40);
    EXPECT_EQ(std::get<std::int64_t>(at("unsigned")), 7);
    EXPECT_EQ(std::get<double>(at("double")), 2.5);
    // 0.5 is exact in binary, so widening the float to double gives an equal value; 0.1f would not
    // compare equal to 0.1.
    EXPECT_EQ(std::get<double>(at("float")), 0.5);
    EXPECT_EQ(std::get<bool>(at("bool")), true);
    EXPECT_FALSE(properties.at("date").isSupported());
    EXPECT_FALSE(properties.at("huge").isSupported()) << "beyond a signed 64-bit integer";
}

TEST(TelemetryBodyTest, hasExactlyFiveMembersAndKeepsOnlySendableProperties)
{
    // The date under "e" has no JSON form here. It is left out on its own and the rest of the
    // event is still built.
    const auto body = Telemetry::body("nulva", "1.4", "id-1", "pause",
                                      {{"a", 1}, {"b", "x"}, {"c", 2.5}, {"d", true}, {"e", platform::Date(0)}});
    ASSERT_TRUE(body);
    const json parsed = json::parse(*body);
    EXPECT_EQ(parsed, (json{{"slug", "nulva"}, {"version", "1.4"}, {"installId", "id-1"}, {"event", "pause"},
                            {"props", {{"a", 1}, {"b", "x"}, {"c", 2.5}, {"d", true}}}}));
    // nlohmann::json treats 1 and 1.0 as equal, so the comparison above would also pass for a
    // double. The stored type needs its own check.
    EXPECT_TRUE(parsed["props"]["a"].is_number_integer());

    const auto empty = Telemetry::body("nulva", "1.4", "id", "calibrate", {});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(json::parse(*empty)["props"].is_object()) << "{} when empty, never null";
    EXPECT_EQ(json::parse(*empty).size(), 5u);

    // Quote, backslash, newline and a control character all need escaping in JSON. Parsing the
    // body back proves the round trip for the event name as well as for property keys and values.
    const auto escaped = Telemetry::body("nulva", "1.4", "id", "q\"\\\n\x01", {{"k\"", "tab\there"}});
    ASSERT_TRUE(escaped);
    EXPECT_EQ(json::parse(*escaped)["event"], "q\"\\\n\x01");
    EXPECT_EQ(json::parse(*escaped)["props"]["k\""], "tab\there");
}

// Unlike an unsupported type, which costs only its own property, one of these values makes body
// return nothing for the whole event. NaN and infinity need an explicit refusal because
// nlohmann::json would write them as null without an error.
TEST(TelemetryBodyTest, refusesWhatItCannotSerialiseFaithfully)
{
    const struct {
        const char* name;
        std::string event;
        TelemetryProperties properties;
    } cases[] = {
        {"NaN", "e", {{"x", std::nan("")}}},
        {"infinity", "e", {{"x", std::numeric_limits<double>::infinity()}}},
        {"invalid UTF-8 value", "e", {{"x", "\xC3\x28"}}},
        {"invalid UTF-8 key", "e", {{"\xED\xA0\x80", 1}}},
        {"invalid UTF-8 event", "\xFF", {}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Telemetry::body("nulva", "1.4", "id", c.event, c.properties)) << c.name;
}

// Telemetry sending inline through a scripted transport.
class TelemetryTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    // The snapshot dependency reads this pointer through the fixture at every call, so a test
    // changes the remote settings of a live Telemetry by assigning a new payload here.
    std::shared_ptr<const RemoteConfigPayload> remote = std::make_shared<const RemoteConfigPayload>();
    int identityReads = 0;
    platform::CapturingLogSink log;

    // The lambdas capture the fixture, so the returned object must not outlive it; the tests hold
    // it in a local variable. The transport is shared, which lets a test script answers and read
    // requests after handing it over.
    std::unique_ptr<Telemetry> make()
    {
        Telemetry::Dependencies dependencies;
        dependencies.executor = std::make_shared<platform::InlineExecutor>();
        dependencies.session = transport;
        dependencies.remoteSnapshot = [this] { return remote; };
        dependencies.installId = [this](const std::string& bundleId) {
            ++identityReads;
            return "id-of-" + bundleId;
        };
        return std::make_unique<Telemetry>(std::move(dependencies));
    }
};

TEST_F(TelemetryTest, postsEachEventWithTheConfiguredIdentity)
{
    auto telemetry = make();
    // The base URL ends in a slash, and the URL expected below has just one before "api": the join
    // must not double it.
    telemetry->configure(configFor("http://127.0.0.1:9/"));
    // Every request gets a 500. The second event still goes out and nothing is logged, so an HTTP
    // error status does not count as a failed send.
    transport->responder = [](const platform::HttpRequest&) { return FakeTransport::response(500); };
    telemetry->track("routine.start", {{"routine", "neck"}, {"timedOnly", false}});
    telemetry->trackUpdate("1.3", "1.4");

    const auto sent = transport->requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].url, "http://127.0.0.1:9/api/telemetry");
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_EQ(sent[0].timeoutInterval, 15);
    EXPECT_EQ(json::parse(sent[0].body)["installId"], "id-of-studio.quorvale.Nulva");
    EXPECT_EQ(json::parse(sent[0].body)["props"], (json{{"routine", "neck"}, {"timedOnly", false}}));
    EXPECT_EQ(json::parse(sent[1].body)["event"], "app.update");
    EXPECT_EQ(json::parse(sent[1].body)["props"], (json{{"from", "1.3"}, {"to", "1.4"}}));
    EXPECT_EQ(identityReads, 1) << "the identity is read once, at configure";
    EXPECT_TRUE(log.messages("Telemetry").empty()) << "a 500 is not logged";
}

TEST_F(TelemetryTest, dropsBeforeConfigureWhenSwitchedOffOrUnserialisable)
{
    auto telemetry = make();
    telemetry->track("app.launch");
    EXPECT_EQ(transport->count(), 0u) << "not configured";

    telemetry->configure(configFor());
    auto off = std::make_shared<RemoteConfigPayload>();
    off->telemetry.enabled = false;
    // Telemetry is not told about the swap. It finds the disabled flag when it asks for the
    // snapshot during the next track.
    remote = off;
    telemetry->track("app.launch");
    EXPECT_EQ(transport->count(), 0u) << "switched off remotely";

    remote = std::make_shared<const RemoteConfigPayload>();
    telemetry->track("bad", {{"x", std::nan("")}});
    EXPECT_EQ(transport->count(), 0u) << "unserialisable";
    transport->enqueueResponse(202);
    telemetry->track("good");
    // The count covers the whole test, so 1 also proves that the three events dropped earlier were
    // not kept and sent later.
    EXPECT_EQ(transport->count(), 1u) << "the remote flag is read at every event";
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(TelemetryTest, aTransportFailureLogsOneDebugLine)
{
    auto telemetry = make();
    telemetry->configure(configFor());
    // Here no HTTP answer arrives at all, in contrast to the 500 above, and that is the case that
    // leaves a log line.
    transport->enqueueFailure();
    telemetry->track("pause", {{"duration", "oneHour"}});
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].subsystem, "ravozozerir");
    EXPECT_EQ(entries[0].category, "Telemetry");
    EXPECT_EQ(entries[0].level, platform::LogLevel::debug);
    EXPECT_TRUE(entries[0].message.starts_with("telemetry drop: ")) << entries[0].message;
    EXPECT_EQ(transport->count(), 1u) << "never retried";
}

TEST_F(TelemetryTest, aSecondConfigureReplacesEverythingAtOnce)
{
    auto telemetry = make();
    telemetry->configure(configFor("http://127.0.0.1:1"));
    // Slug, bundle id, name, version, build and server all differ from the first configuration, so
    // a value left over from it would show in the URL, the header or the body. The install id is
    // looked up again for the new bundle id, giving "id-of-b2".
    telemetry->configure(AppConfig("other", "b2", "Other", "2.0", "3", "s", "http://127.0.0.1:2", std::nullopt,
                                   std::nullopt, DistributionChannel::direct));
    transport->enqueueResponse(200);
    telemetry->track("e");
    const auto sent = transport->requests().at(0);
    EXPECT_EQ(sent.url, "http://127.0.0.1:2/api/telemetry");
    EXPECT_EQ(sent.header("User-Agent"), "Other/2.0 (build 3; RavozozeRir)");
    EXPECT_EQ(json::parse(sent.body)["slug"], "other");
    EXPECT_EQ(json::parse(sent.body)["installId"], "id-of-b2");
}

// A real pool and backend: many events in flight, none on a thread of its own.
TEST(TelemetryServerTest, eventsReachTheBackendFromThePool)
{
    // Declared before the pool and the Telemetry, so it is destroyed after them and is still there
    // while requests finish.
    LocalHttpServer server;
    server.script("POST", "/api/telemetry", {{200, {}, "{}"}});
    auto pool = std::make_shared<platform::WorkerPool>(2, "test-telemetry");
    Telemetry::Dependencies dependencies;
    dependencies.executor = pool;
    dependencies.session = std::make_shared<platform::CurlTransport>();
    dependencies.remoteSnapshot = [] { return std::make_shared<const RemoteConfigPayload>(); };
    dependencies.installId = [](const std::string&) { return std::string("id"); };
    Telemetry telemetry(std::move(dependencies));
    telemetry.configure(configFor(server.baseURL()));
    for (int i = 0; i < 20; ++i)
        telemetry.track("tick", {{"n", i}});
    ASSERT_TRUE(server.waitForRequests("/api/telemetry", 20));
    // The server can count a request before the client has read the reply. Waiting for the pool as
    // well lets the sending tasks end before the locals are torn down.
    ASSERT_TRUE(pool->waitUntilIdle(20));
    const auto received = server.requests("/api/telemetry");
    EXPECT_EQ(received.size(), 20u);
    // Two workers may deliver the events in either order, so only a header that is the same for
    // all of them is checked on the first one.
    EXPECT_EQ(received[0].header("User-Agent"), "Nulva/1.4 (build 27; RavozozeRir)");
}

} // namespace
