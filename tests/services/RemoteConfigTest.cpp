/*
 * Follows the remote configuration from the decoding of a document to a fetch over HTTP. The
 * payload tests hand documents straight to the decoder. The fixture runs RemoteConfig on the
 * calling thread over a scripted transport, so configure has read the cache, fetched and stored
 * the answer when it returns, and only the notifications still wait for the main loop to be
 * drained. Outcomes are read from the snapshot, the notification count, the two flags, the
 * requests sent and the bytes of the cache file. The last test does the same with a local server
 * and a worker thread, while other threads keep reading.
 */
#include <atomic>
#include <cerrno>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/net/CurlTransport.h"
#include "services/RemoteConfig.h"
#include "tests/services/Fakes.h"
#include "tests/services/LocalHttpServer.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ravozozerir;
using Payload = RemoteConfig::Payload;

// This document and the next differ from each other and from the built-in defaults, so the
// snapshot tells which of the three is in force.
const std::string cachedDocument = R"({"features":{"veil":true},"telemetry":{"enabled":false}})";
const std::string otherDocument =
    R"({"features":{},"telemetry":{"enabled":true},"reviewPrompt":{"enabled":false,"afterDays":1,"minUseDays":2,"repeatAfterDays":3,"maxPrompts":4}})";

// Creates the parent folders first, as an ofstream would not. The stream is a temporary, closed at
// the end of its statement, so the bytes are there for the next read.
void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// features and telemetry.enabled are required and must have the exact type, while unknown keys are
// passed over. reviewPrompt may be missing or null, but one that is present needs all its fields.
// Its numbers must be whole and fit a signed 64-bit integer: 15.0 is taken and 15.5 is not, and
// 9223372036854775807 is taken while the next number up is not. Invalid UTF-8, a cut-off document
// and text after the closing brace are refused as well.
TEST(RemoteConfigPayloadTest, decodesStrictlyAndIgnoresExtraKeys)
{
    const struct {
        const char* document;
        bool accepted;
    } cases[] = {
        {R"({"features":{},"telemetry":{"enabled":true}})", true},
        {R"({"features":{"a":true,"b":false},"telemetry":{"enabled":false},"extra":[1,{"x":null}]})", true},
        {R"({"features":{},"telemetry":{"enabled":true,"sampling":0.5},"reviewPrompt":null})", true},
        {R"({"features":{},"telemetry":{"enabled":true},"reviewPrompt":{"enabled":true,"afterDays":15.0,"minUseDays":5,"repeatAfterDays":30,"maxPrompts":3,"x":1}})", true},
        {R"({"features":{},"telemetry":{"enabled":true},"reviewPrompt":{"enabled":true,"afterDays":-9223372036854775808,"minUseDays":9223372036854775807,"repeatAfterDays":0,"maxPrompts":-1}})", true},
        // Rejections.
        {R"({"features":{}})", false},
        {R"({"telemetry":{"enabled":true}})", false},
        {R"({"features":{},"telemetry":{"enabled":"yes"}})", false},
        {R"({"features":{},"telemetry":{}})", false},
        {R"({"features":{"a":1},"telemetry":{"enabled":true}})", false},
        {R"({"features":[],"telemetry":{"enabled":true}})", false},
        {R"({"features":{},"telemetry":{"enabled":true},"reviewPrompt":{"enabled":true,"afterDays":15,"minUseDays":5,"repeatAfterDays":30}})", false},
        {R"({"features":{},"telemetry":{"enabled":true},"reviewPrompt":{"enabled":true,"afterDays":15.5,"minUseDays":5,"repeatAfterDays":30,"maxPrompts":3}})", false},
        {R"({"features":{},"telemetry":{"enabled":true},"reviewPrompt":{"enabled":true,"afterDays":9223372036854775808,"minUseDays":5,"repeatAfterDays":30,"maxPrompts":3}})", false},
        {R"({"features":{},"telemetry":{"enabled":true},"reviewPrompt":{"enabled":true,"afterDays":1e19,"minUseDays":5,"repeatAfterDays":30,"maxPrompts":3}})", false},
        {R"({"features":{},"telemetry":{"enabled":true},"reviewPrompt":{"enabled":true,"afterDays":1e400,"minUseDays":5,"repeatAfterDays":30,"maxPrompts":3}})", false},
        {R"({"features":{},"telemetry":{"enabled":true},"reviewPrompt":{"enabled":1,"afterDays":1,"minUseDays":5,"repeatAfterDays":30,"maxPrompts":3}})", false},
        {R"({"features":{},"telemetry":{"enabled":true},"reviewPrompt":[]})", false},
        {"{\"features\":{\"\xFF\":true},\"telemetry\":{\"enabled\":true}}", false},
        {R"([{"features":{},"telemetry":{"enabled":true}}])", false},
        {"null", false},
        {"", false},
        {R"({"features":{},"telemetry":{"enabled":true})", false},
        {R"({"features":{},"telemetry":{"enabled":true}} trailing)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Payload::decode(c.document).has_value(), c.accepted) << c.document;

    const auto full = Payload::decode(otherDocument);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->effectiveReviewPrompt(), (Payload::ReviewPrompt{false, 1, 2, 3, 4}));
    // Both sides are optionals, and full is known to hold a value, so a second decode that failed
    // would show up as unequal.
    EXPECT_EQ(Payload::decode(full->encode()), full);
    EXPECT_EQ(Payload::defaults().effectiveReviewPrompt(), (Payload::ReviewPrompt{true, 15, 5, 30, 3}));
    EXPECT_TRUE(Payload::defaults().telemetry.enabled);
}

TEST(RemoteConfigPayloadTest, deepNestingAndHugeDocumentsAreRejectedWithoutRecursion)
{
    std::string deep = R"({"features":{},"telemetry":{"enabled":true},"extra":)";
    // Well-formed JSON under a key that is otherwise ignored, but 100000 levels deep. A parser
    // that called itself for each bracket could run out of stack here.
    deep += std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(Payload::decode(deep));

    std::string huge = R"({"features":{},"telemetry":{"enabled":true},"pad":")";
    // The padding alone is as long as the limit, so the document around it is over the limit in
    // any case.
    huge += std::string(Payload::maxDocumentBytes, 'x') + "\"}";
    EXPECT_FALSE(Payload::decode(huge));

    std::string nestedInString = R"({"features":{},"telemetry":{"enabled":true},"pad":")";
    // A depth check that counted brackets without following the quotes would refuse this document.
    nestedInString += std::string(1000, '[') + "\"}";
    EXPECT_TRUE(Payload::decode(nestedInString)) << "brackets inside strings are text";
}

// RemoteConfig on the calling thread, a scripted backend and real files in a temp folder.
class RemoteConfigTest : public ::testing::Test {
protected:
    platform::VirtualRunLoop loop;
    nulva::test::TempFolder root;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    // Passes file operations on unless a test sets one of its error fields.
    FaultyFileOps files;
    int notifications = 0;
    // Declared after the counter its handler writes to, so the token is destroyed before the rest
    // of the fixture. The notification centre is shared by the process.
    platform::ObserverToken observer = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(RemoteConfig::didChange), [this](const platform::Notification&) { ++notifications; });

    // Each call stands for a new launch: the object starts without payload or etag in memory, but
    // shares the cache folder, the transport and the file operations with the ones before it.
    std::unique_ptr<RemoteConfig> make()
    {
        RemoteConfig::Dependencies dependencies;
        dependencies.executor = std::make_shared<platform::InlineExecutor>();
        dependencies.session = transport;
        dependencies.files = &files;
        dependencies.applicationSupport = [this] { return root.path(); };
        return std::make_unique<RemoteConfig>(std::move(dependencies));
    }

    // Has to name the bundle that configFor() uses; otherwise a cache prepared by a test would not
    // be the one that is read.
    std::filesystem::path cache() const { return RemoteConfig::cacheFile(root.path(), "studio.quorvale.Nulva"); }
};

// A readable cache announces once, and so does the first successful fetch, even when it changes
// nothing: "cache, 200 equal" gives 1 + 1 = 2. A 304 counts as a successful fetch, and without a
// cache it leaves the default in force. A failure, a 204, a 500 or a body that does not decode
// adds no notification and leaves hasFetched() false. A damaged cache counts as none.
TEST_F(RemoteConfigTest, announcesByTheRules)
{
    const platform::HttpHeaders tagged{{"ETag", "\"v1\""}};
    const struct {
        const char* name;
        std::optional<std::string> cacheBytes;
        std::optional<platform::TransportOutcome> answer; // none: network down
        int notifications;
        bool announced;
        bool fetched;
        std::string inForce;                              // the document in force afterwards, "" for the default
    } cases[] = {
        {"first launch, network down", std::nullopt, std::nullopt, 0, false, false, ""},
        {"cache, network down", cachedDocument, std::nullopt, 1, true, false, cachedDocument},
        {"cache, 200 equal", cachedDocument, FakeTransport::response(200, cachedDocument, tagged), 2, true, true, cachedDocument},
        {"cache, 200 changed", cachedDocument, FakeTransport::response(200, otherDocument), 2, true, true, otherDocument},
        {"cache, 304", cachedDocument, FakeTransport::response(304), 2, true, true, cachedDocument},
        {"no cache, 304", std::nullopt, FakeTransport::response(304), 1, true, true, ""},
        {"no cache, 200", std::nullopt, FakeTransport::response(200, otherDocument), 1, true, true, otherDocument},
        {"cache, 500", cachedDocument, FakeTransport::response(500, otherDocument), 1, true, false, cachedDocument},
        {"cache, 204", cachedDocument, FakeTransport::response(204), 1, true, false, cachedDocument},
        {"cache, 200 undecodable", cachedDocument, FakeTransport::response(200, "{\"features\":{}}"), 1, true, false, cachedDocument},
        {"damaged cache, 200", std::string("{\"features\":"), FakeTransport::response(200, otherDocument), 1, true, true, otherDocument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case cached; otherwise "no cache" would start with a cache.
        std::filesystem::remove_all(root.path() / "studio.quorvale.Nulva");
        if (c.cacheBytes)
            writeFile(cache(), *c.cacheBytes);
        // One answer for the single configure below, so no case leaves an answer over for the
        // next.
        if (c.answer)
            transport->enqueue(*c.answer);
        else
            transport->enqueueFailure();
        notifications = 0;

        auto config = make();
        config->configure(configFor());
        EXPECT_EQ(notifications, 0) << "posted on the main loop, not inline";
        loop.drain();

        EXPECT_EQ(notifications, c.notifications);
        EXPECT_EQ(config->hasAnnounced(), c.announced);
        EXPECT_EQ(config->hasFetched(), c.fetched);
        const Payload expected = c.inForce.empty() ? Payload::defaults() : *Payload::decode(c.inForce);
        EXPECT_EQ(*config->snapshot(), expected);
        // A case that ends on otherDocument has a new cache file and is left out. After "200
        // equal" the bytes match whether or not they were written again.
        if (c.cacheBytes && c.inForce != otherDocument) {
            EXPECT_EQ(nulva::test::readFile(cache()), *c.cacheBytes) << "the cache is never deleted or rewritten here";
        }
    }
}

TEST_F(RemoteConfigTest, requestsTheSlugsDocumentAndCachesTheExactBytes)
{
    // The spacing, the key order and the unknown key "new" would not survive decoding and encoding
    // again, so equal bytes in the cache mean that the body was stored as received.
    const std::string body = "{ \"telemetry\" : {\"enabled\": false, \"new\": 1},\n  \"features\": {\"x\": true} }\n";
    transport->enqueueResponse(200, body, {{"etag", "\"abc\""}});
    auto config = make();
    // The trailing slash must not be doubled: the request goes to /api/config/nulva, not to
    // //api/config/nulva.
    config->configure(configFor("http://127.0.0.1:9/"));

    const auto sent = transport->requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].url, "http://127.0.0.1:9/api/config/nulva");
    EXPECT_FALSE(sent[0].header("If-None-Match")) << "a new process holds no etag";
    EXPECT_EQ(sent[0].timeoutInterval, 15);
    EXPECT_EQ(sent[0].header("User-Agent"), "Nulva/1.4 (build 27; RavozozeRir)");
    EXPECT_EQ(nulva::test::readFile(cache()), body);
    EXPECT_EQ(cache(), root.path() / "studio.quorvale.Nulva" / "quorvale-kit" / "config.json");
    EXPECT_FALSE(config->snapshot()->telemetry.enabled);
}

TEST_F(RemoteConfigTest, sendsIfNoneMatchOnlyWhileAnEtagIsHeld)
{
    // One object lives through all four calls, since the etag is held in memory. Each answer is
    // queued just before the call that uses it up.
    auto config = make();
    transport->enqueueResponse(200, cachedDocument, {{"ETag", "\"v1\""}});
    config->configure(configFor());
    transport->enqueueResponse(304);
    config->configure(configFor());
    transport->enqueueResponse(200, otherDocument);
    config->configure(configFor());
    transport->enqueueFailure();
    config->configure(configFor());
    // Delivers the notifications of all four calls at once. They add 1 for the first fetch, 1 for
    // a cache read, 2 for a cache read and a changed document, and 1 for a cache read: 5 in all.
    loop.drain();

    const auto sent = transport->requests();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_FALSE(sent[0].header("If-None-Match"));
    EXPECT_EQ(sent[1].header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(sent[2].header("If-None-Match"), "\"v1\"") << "a 304 keeps the etag";
    EXPECT_FALSE(sent[3].header("If-None-Match")) << "a 200 without ETag clears it";
    EXPECT_EQ(*config->snapshot(), *Payload::decode(otherDocument));
    // The first fetch; then a forced announcement for each later cache read and for the
    // changed document; the 304 and the failure add none.
    EXPECT_EQ(notifications, 5);
}

TEST_F(RemoteConfigTest, damagedCachesAreIgnored)
{
    // In turn: an empty file, a cut-off document, valid JSON that is not an object with the needed
    // keys, a wrong type, and bytes that are not UTF-8.
    const std::string damaged[] = {"", "{\"features\":{},\"telemetry\":{\"enabled\":tr", "null", "[]",
                                   "{\"features\":{},\"telemetry\":{\"enabled\":\"no\"}}", "\xFF\xFE"};
    for (const auto& bytes : damaged) {
        writeFile(cache(), bytes);
        // With the network down, nothing can replace the payload, so the defaults seen below show
        // that the cache was passed over.
        transport->enqueueFailure();
        notifications = 0;
        auto config = make();
        config->configure(configFor());
        loop.drain();
        EXPECT_EQ(notifications, 0) << bytes;
        EXPECT_EQ(*config->snapshot(), Payload::defaults());
        // The damaged file is left as it was; neither the failed read nor the failed fetch removes
        // it.
        EXPECT_EQ(nulva::test::readFile(cache()), bytes);
    }

    // Whatever stands in place of the cache is passed over at once (a FIFO held the launch).
    for (const auto& hostile : nulva::test::hostileFiles()) {
        SCOPED_TRACE(nulva::test::describe(hostile));
        // remove_all also takes away a folder, in case the last entry left one here.
        std::filesystem::remove_all(cache());
        hostile.make(cache(), Payload::maxDocumentBytes);
        transport->enqueueFailure();
        notifications = 0;
        auto config = make();
        config->configure(configFor());
        loop.drain();
        EXPECT_EQ(notifications, 0);
        EXPECT_EQ(*config->snapshot(), Payload::defaults());
    }

    // A folder where the file should be: ignored, and the next good answer is still in force.
    std::filesystem::remove_all(cache());
    // create_directories makes the cache path itself a folder, so it can be neither read as a
    // document nor overwritten as a file.
    std::filesystem::create_directories(cache());
    transport->enqueueResponse(200, otherDocument);
    auto config = make();
    config->configure(configFor());
    EXPECT_EQ(*config->snapshot(), *Payload::decode(otherDocument));
}

TEST_F(RemoteConfigTest, aFailedCacheWriteLeavesTheFreshPayloadInForce)
{
    const struct {
        const char* name;
        int write;
        int rename;
        int create;
    } cases[] = {
        {"disk full", ENOSPC, 0, 0},
        {"I/O error on rename", 0, EIO, 0},
        {"folder not creatable", 0, 0, ENOTDIR},
    };
    // Sets all three errors each time, zeros included, so the fault of one case does not carry
    // over into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files.writeError = c.write;
        files.renameError = c.rename;
        files.createError = c.create;
        transport->enqueueResponse(200, otherDocument);
        auto config = make();
        config->configure(configFor());
        // Read without draining the loop: the payload is in force when configure returns, and only
        // its notification is posted.
        EXPECT_EQ(*config->snapshot(), *Payload::decode(otherDocument));
        EXPECT_TRUE(config->hasFetched());
        // No partial file may stand at the cache path. That it is missing after a failed rename as
        // well shows that the bytes reach this path only through the rename.
        EXPECT_FALSE(std::filesystem::exists(cache()));
    }

    // A real ENOTDIR: the Application Support "folder" is a file.
    files = FaultyFileOps();
    writeFile(root.path() / "file", "x");
    // The files member is not set here, so the error comes from the system and not from the
    // injected faults.
    RemoteConfig::Dependencies dependencies;
    dependencies.executor = std::make_shared<platform::InlineExecutor>();
    dependencies.session = transport;
    dependencies.applicationSupport = [this] { return root.path() / "file"; };
    RemoteConfig config(std::move(dependencies));
    transport->enqueueResponse(200, otherDocument);
    config.configure(configFor());
    EXPECT_EQ(*config.snapshot(), *Payload::decode(otherDocument));
}

// The real transport, a real backend and the actor on its own thread.
TEST(RemoteConfigServerTest, fetchesFromTheBackendWhileReadersPollTheSnapshot)
{
    platform::VirtualRunLoop loop;
    nulva::test::TempFolder root;
    LocalHttpServer server;
    server.script("GET", "/api/config/nulva", {{200, {{"ETag", "\"v1\""}}, otherDocument, true}});

    // A single worker, so the actor's jobs run one after another.
    auto actor = std::make_shared<platform::WorkerPool>(1, "test-actor");
    RemoteConfig::Dependencies dependencies;
    dependencies.executor = actor;
    dependencies.session = std::make_shared<platform::CurlTransport>();
    dependencies.applicationSupport = [&] { return root.path(); };
    RemoteConfig config(std::move(dependencies));

    // Tells the readers to stop. It is atomic because four threads test it while this one sets it.
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    std::atomic<long> reads{0};
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!done) {
                const auto payload = config.snapshot();
                // A reader may see the payload from before the fetch or the one from after it,
                // each of them whole. A mixture of the two would fail here.
                EXPECT_TRUE(*payload == Payload::defaults() || *payload == *Payload::decode(otherDocument));
                ++reads;
            }
        });
    }
    config.configure(configFor(server.baseURL()));
    // The first fetch has to be over before the second configure, or its etag might not be held
    // yet when the second request is built.
    ASSERT_TRUE(actor->waitUntilIdle(20));
    config.configure(configFor(server.baseURL()));
    ASSERT_TRUE(actor->waitUntilIdle(20));
    // Raised only after both fetches, so the readers are at work across the change of payload.
    // They use config and the counters by reference and are joined before the results are checked.
    done = true;
    for (auto& reader : readers)
        reader.join();

    const auto received = server.requests("/api/config/nulva");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_FALSE(received[0].header("If-None-Match"));
    EXPECT_EQ(received[1].header("If-None-Match"), "\"v1\"");
    // Holds after the second request too, which brings no other document.
    EXPECT_EQ(*config.snapshot(), *Payload::decode(otherDocument));
    EXPECT_EQ(nulva::test::readFile(RemoteConfig::cacheFile(root.path(), "studio.quorvale.Nulva")), otherDocument);
    // Without a single read, the check inside the readers would have passed without testing
    // anything.
    EXPECT_GT(reads.load(), 0);
}

} // namespace
