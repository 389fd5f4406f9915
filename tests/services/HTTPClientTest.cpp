/*
 * Exercises the HTTP client at two depths. The rules tests put it over a scripted transport that
 * records each request, so they can compare what the caller asked for with what would go out,
 * without a socket. The server tests put the same client over the curl transport and talk to
 * servers on the loopback interface, where redirects, size caps, timeouts and cancellation really
 * happen. Statuses come back as responses, while failed exchanges surface as one of two thrown
 * errors, transport or invalidResponse. Equality of those errors and the header parser are tested
 * on their own in between.
 */
#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/net/CurlTransport.h"
#include "platform/net/HttpHeaderParser.h"
#include "services/HTTPClient.h"
#include "tests/services/Fakes.h"
#include "tests/services/LocalHttpServer.h"
#include "tests/services/RawSocketServer.h"

namespace {

using namespace ravozozerir;
using platform::HttpRequest;

// The default of 60 is the one value the client rewrites, so a test that leaves the timeout out is
// really sent with 15 seconds.
HttpRequest get(std::string url, double timeout = 60)
{
    HttpRequest request;
    request.url = std::move(url);
    request.timeoutInterval = timeout;
    return request;
}

// The client's own rules, over a transport that records what it was asked to send.
class HTTPClientRulesTest : public ::testing::Test {
protected:
    // Declared before the client, whose initialiser takes it. The test keeps its own share so it
    // can script answers and read the recorded requests.
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    HTTPClient client{transport, "Nulva/1.4 (build 27; RavozozeRir)"};
};

TEST_F(HTTPClientRulesTest, onlyExactlySixtySecondsBecomesFifteen)
{
    // Only an exact 60 is replaced: 59.999 and 61 go through untouched, so the rule is an equality
    // and not a ceiling or a rounding. A caller that asks for 30 still gets 30.
    const struct {
        double requested;
        double sent;
    } cases[] = {{60, 15}, {30, 30}, {61, 61}, {59.999, 59.999}, {15, 15}};
    for (const auto& c : cases) {
        // One answer is queued per send, so the outcome queue is empty again before the next case.
        transport->enqueueResponse(200);
        client.send(get("https://example.invalid/a", c.requested));
        EXPECT_EQ(transport->requests().back().timeoutInterval, c.sent) << c.requested;
    }
}

TEST_F(HTTPClientRulesTest, replacesTheCallersUserAgentWhateverItsCase)
{
    HttpRequest request = get("http://example.invalid/");
    // Two spellings of the same field are given on purpose. Replacing just the first match, or
    // comparing names by case, would leave a second agent behind and make the count below 2.
    request.headers = {{"user-AGENT", "curl/8"}, {"Accept", "application/json"}, {"User-Agent", "other"}};
    transport->enqueueResponse(204);
    client.send(request);
    const auto sent = transport->requests().back();
    int agents = 0;
    for (const auto& [name, value] : sent.headers)
        agents += platform::headerNameEquals(name, "User-Agent") ? 1 : 0;
    EXPECT_EQ(agents, 1);
    EXPECT_EQ(sent.header("User-Agent"), "Nulva/1.4 (build 27; RavozozeRir)");
    EXPECT_EQ(sent.header("Accept"), "application/json");
    EXPECT_EQ(request.header("user-agent"), "curl/8") << "the caller's request is not changed";
}

TEST_F(HTTPClientRulesTest, everyStatusIsANormalReturn)
{
    // A 404 or 500 is an answer like a 200: send returns it with its body and leaves the judgement
    // to the caller, so nothing is thrown here.
    for (int status : {200, 304, 404, 500}) {
        transport->enqueueResponse(status, "body " + std::to_string(status));
        const auto response = client.send(get("https://example.invalid/"));
        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, "body " + std::to_string(status));
    }
}

TEST_F(HTTPClientRulesTest, otherSchemesAreInvalidResponsesAndNeverSent)
{
    // Covers schemes that curl could serve itself, a text without any scheme and an empty URL. The
    // count of 0 at the end shows that the refusal comes before the transport is asked.
    for (const char* url : {"file:///etc/passwd", "ftp://example.invalid/x", "gopher://x", "no scheme", ""}) {
        try {
            client.send(get(url));
            ADD_FAILURE() << url;
        } catch (const HTTPError& error) {
            EXPECT_EQ(error, HTTPError::invalidResponse()) << url;
        }
    }
    EXPECT_EQ(transport->count(), 0u);
}

TEST_F(HTTPClientRulesTest, transportOutcomesFoldIntoTheTwoClientErrors)
{
    transport->enqueueFailure("Couldn't connect to server");
    // EXPECT_THROW checks the type alone, so the inner catch compares the value first and then
    // rethrows to let the macro see the exception.
    EXPECT_THROW(
        {
            try {
                client.send(get("https://example.invalid/"));
            } catch (const HTTPError& error) {
                EXPECT_EQ(error, HTTPError::transport());
                throw;
            }
        },
        HTTPError);

    // An exchange that ended without an HTTP answer is invalidResponse, not transport: the peer
    // was reached but what it said was not usable.
    platform::TransportOutcome notHttp;
    notHttp.kind = platform::TransportOutcome::Kind::notHttp;
    transport->enqueue(notHttp);
    try {
        client.send(get("https://example.invalid/"));
        ADD_FAILURE();
    } catch (const HTTPError& error) {
        EXPECT_EQ(error, HTTPError::invalidResponse());
    }
}

TEST(HTTPErrorTest, equality)
{
    // Status errors compare by their code as well as their kind; the other two kinds carry nothing
    // to compare.
    EXPECT_EQ(HTTPError::status(404), HTTPError::status(404));
    EXPECT_NE(HTTPError::status(404), HTTPError::status(500));
    EXPECT_NE(HTTPError::status(404), HTTPError::transport());
    EXPECT_EQ(HTTPError::transport(), HTTPError::transport());
    EXPECT_NE(HTTPError::transport(), HTTPError::invalidResponse());
    EXPECT_EQ(HTTPError::invalidResponse(), HTTPError::invalidResponse());
}

TEST(HttpHeaderParserTest, keepsTheLastResponsesFieldsAndSkipsJunk)
{
    platform::HttpHeaderParser parser(256);
    // The second status line starts a new response, so Location from the 302 must be gone at the
    // end. Of the lines after it only ETag and X-Empty survive. Junk is skipped and feed still
    // returns true, because one bad field must not fail the whole response. The explicit length
    // keeps the embedded NUL, at which a plain C string would end.
    for (const std::string& line : std::vector<std::string>{"HTTP/1.1 302 Found\r\n", "Location: /b\r\n", "\r\n", "HTTP/1.1 200 OK\r\n",
                             "ETag:   \"v1\"  \r\n", "no colon here\r\n", ": empty name\r\n", "Bad Name: x\r\n",
                             " folded continuation\r\n", "X-Empty:\r\n", "ETag: \"x\"\rInjected: 1\r\n",
                             std::string("X-Nul: a\0b\r\n", 13), "\r\n"})
        EXPECT_TRUE(parser.feed(line));
    EXPECT_EQ(parser.status(), 200);
    ASSERT_EQ(parser.headers().size(), 2u);
    // Spaces around the value are trimmed but its quotes stay, since they belong to the ETag.
    EXPECT_EQ(platform::findHeader(parser.headers(), "etag"), "\"v1\"") << "the field with a bare CR is dropped";
    // A field with an empty value is present and differs from a missing one, which is why Location
    // is tested as false and this one against an empty string.
    EXPECT_EQ(platform::findHeader(parser.headers(), "X-Empty"), "");
    EXPECT_FALSE(platform::findHeader(parser.headers(), "Location"));
    // The line alone is 308 bytes against the cap of 256, so feed returns false, the one refusal
    // in this test.
    EXPECT_FALSE(parser.feed("X-Long: " + std::string(300, 'a'))) << "over the byte cap";
}

// The real transport against a real server on the loopback interface.
class HTTPClientServerTest : public ::testing::Test {
protected:
    LocalHttpServer server;
    HTTPClient client{std::make_shared<platform::CurlTransport>(), "Nulva/1.4 (build 27; RavozozeRir)"};

    // Returns the error so that tests can compare its value. If send returns normally, the failure
    // is recorded here and status(0) fills in, which equals none of the errors the callers expect.
    HTTPError failureOf(const HttpRequest& request, const std::atomic<bool>* cancel = nullptr)
    {
        try {
            client.send(request, cancel);
        } catch (const HTTPError& error) {
            return error;
        }
        ADD_FAILURE() << request.url << " did not fail";
        return HTTPError::status(0);
    }
};

TEST_F(HTTPClientServerTest, sendsTheRequestAsBuiltWithTheUserAgent)
{
    // A 500 with a header and a body shows that the real transport, too, hands an error status
    // back whole.
    server.script("POST", "/api/telemetry", {{500, {{"X-Reason", "busy"}}, "{\"error\":1}"}});
    HttpRequest request = get(server.baseURL() + "/api/telemetry");
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}, {"User-Agent", "mine"}};
    request.body = std::string(5000, 'b');
    const auto response = client.send(request);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, "{\"error\":1}");
    EXPECT_EQ(response.header("x-reason"), "busy");

    const auto received = server.requests("/api/telemetry");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].header("User-Agent"), "Nulva/1.4 (build 27; RavozozeRir)");
    EXPECT_EQ(received[0].header("Content-Type"), "application/json");
    // Comparing all 5000 bytes catches a body that was cut short on its way, not just one that was
    // left out.
    EXPECT_EQ(received[0].body, request.body);
}

TEST_F(HTTPClientServerTest, followsRedirectsWithinBounds)
{
    // The caller sees the final response alone: status, body and ETag are those of /new, not of
    // the 301.
    server.script("GET", "/old", {{301, {{"Location", "/new"}}, ""}});
    server.script("GET", "/new", {{200, {{"ETag", "\"n\""}}, "fresh"}});
    const auto response = client.send(get(server.baseURL() + "/old"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "fresh");
    EXPECT_EQ(response.header("ETag"), "\"n\"");

    // This path points at itself, so the exchange can end only because the number of redirects
    // followed is bounded.
    server.script("GET", "/loop", {{302, {{"Location", "/loop"}}, ""}});
    EXPECT_EQ(failureOf(get(server.baseURL() + "/loop")), HTTPError::transport());

    // A redirect target is held to the web schemes as well. The check on the first URL does not
    // cover it, since the new address arrives only with the response.
    server.script("GET", "/away", {{302, {{"Location", "ftp://127.0.0.1/file"}}, ""}});
    EXPECT_EQ(failureOf(get(server.baseURL() + "/away")), HTTPError::transport());
}

TEST_F(HTTPClientServerTest, hostileAndBrokenServersEndAsTransport)
{
    using Behaviour = RawSocketServer::Behaviour;
    // The endless cases must be cut off by the client's side, because send blocks this thread
    // until it gives up.
    for (Behaviour behaviour : {Behaviour::garbage, Behaviour::closeEarly, Behaviour::truncatedBody,
                                Behaviour::endlessBody, Behaviour::endlessHeaders}) {
        RawSocketServer raw(behaviour);
        EXPECT_EQ(failureOf(get(raw.url("/api/config/nulva"))), HTTPError::transport()) << int(behaviour);
    }
}

TEST_F(HTTPClientServerTest, aBodyOverTheCapIsTransport)
{
    // The cap is inclusive: 4194304 bytes are delivered and 4194305 fail. An oversized body is an
    // error rather than a shortened response.
    server.script("GET", "/big", {{200, {}, std::string(4 * 1024 * 1024 + 1, 'x')}});
    server.script("GET", "/fits", {{200, {}, std::string(4 * 1024 * 1024, 'x')}});
    EXPECT_EQ(failureOf(get(server.baseURL() + "/big")), HTTPError::transport());
    EXPECT_EQ(client.send(get(server.baseURL() + "/fits")).body.size(), 4u * 1024 * 1024);
}

TEST_F(HTTPClientServerTest, nothingListeningIsTransport)
{
    int port;
    {
        // Borrows a port the system has just given out and closes the server at the end of the
        // block, so the connection meets a port with no listener.
        LocalHttpServer closed;
        port = closed.port();
    }
    EXPECT_EQ(failureOf(get("http://127.0.0.1:" + std::to_string(port) + "/")), HTTPError::transport());
}

TEST_F(HTTPClientServerTest, aRequestsOwnShortTimeoutEndsAHeldExchange)
{
    ScriptedResponse held;
    held.hold = true;
    server.script("GET", "/slow", {held});
    // 0.3 seconds is not 60, so it reaches the transport unchanged and ends the wait while the
    // server still holds its answer.
    EXPECT_EQ(failureOf(get(server.baseURL() + "/slow", 0.3)), HTTPError::transport());
    // Lets go of the held answer before the fixture takes the server down.
    server.release();
}

TEST_F(HTTPClientServerTest, cancellationIsTransport)
{
    ScriptedResponse held;
    held.hold = true;
    server.script("GET", "/slow", {held});
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        // Waits until the request has arrived, so the flag is raised in the middle of an exchange
        // and not before it begins.
        server.waitForRequests("/slow", 1);
        cancel = true;
    });
    EXPECT_EQ(failureOf(get(server.baseURL() + "/slow"), &cancel), HTTPError::transport());
    // The thread refers to locals of this test, and destroying a std::thread that is still
    // joinable would end the process.
    canceller.join();
    server.release();
}

TEST_F(HTTPClientServerTest, headerValuesThatWouldSmuggleLinesAreRefused)
{
    HttpRequest request = get(server.baseURL() + "/api/telemetry");
    // The line break would turn one value into two header lines. The request is refused as a whole
    // instead of being sent with the value altered.
    request.headers = {{"X-Note", "a\r\nX-Injected: 1"}};
    EXPECT_EQ(failureOf(request), HTTPError::transport());
    const HTTPClient badAgent(std::make_shared<platform::CurlTransport>(), "Nulva\r\nX-Injected: 1");
    EXPECT_THROW(badAgent.send(get(server.baseURL() + "/")), HTTPError);
    // Neither attempt reached the server, so both the caller's headers and the client's own agent
    // are checked before anything is sent.
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
