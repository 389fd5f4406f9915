/*
 * Runs a blocking HTTP exchange through libcurl and turns its end into a TransportOutcome. perform
 * checks the scheme, the cancel flag and the header fields before it configures a fresh handle.
 * While curl_easy_perform runs, libcurl calls onHeader, onBody and onProgress on the same thread,
 * and they share one Exchange on perform's stack. A callback can only stop the transfer by its
 * return value, so the reason for a cap stop is left in overCap and read afterwards.
 */
#include "platform/net/CurlTransport.h"

#include <cmath>
#include <limits>
#include <mutex>

#include <curl/curl.h>

#include "platform/net/HttpHeaderParser.h"

namespace platform {

namespace {

void initialiseCurlOnce()
{
    // Each constructor passes through here before perform can create a handle; call_once makes
    // concurrent first constructions wait until the global setup has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one transfer, reached by the callbacks through their user pointer. It borrows the
// transport's limits and the caller's cancel flag, so both must outlive perform.
struct Exchange {
    const CurlTransport::Limits* limits = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    HttpHeaderParser headers;
    std::string body;
    bool overCap = false;

    explicit Exchange(const CurlTransport::Limits& l)
        : limits(&l)
        , headers(l.maxHeaderBytes)
    {
    }
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    // A body of exactly maxBodyBytes passes: with the default 4194304, one byte more ends the
    // transfer and the chunk that crosses the cap is not stored.
    if (exchange->body.size() + bytes > exchange->limits->maxBodyBytes) {
        exchange->overCap = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    exchange->body.append(data, bytes);
    return bytes;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    // libcurl hands over one complete header line per call, status lines included, which is the
    // unit that feed expects. The data is not NUL-terminated, hence the explicit length.
    auto* exchange = static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    if (!exchange->headers.feed(std::string_view(data, bytes))) {
        exchange->overCap = true;
        return 0;
    }
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* exchange = static_cast<Exchange*>(user);
    // A nonzero result makes libcurl abort the transfer. Without a cancel flag the exchange runs
    // on until it finishes or times out.
    return (exchange->cancel && exchange->cancel->load(std::memory_order_relaxed)) ? 1 : 0;
}

TransportOutcome failed(std::string error)
{
    TransportOutcome outcome;
    outcome.kind = TransportOutcome::Kind::failed;
    outcome.error = std::move(error);
    return outcome;
}

// Rounds up so that a tiny positive timeout never becomes 0, which libcurl takes as no limit:
// 0.0004 s gives 1 ms, and 1.5 s gives 1500 ms. Large values are clamped to the int maximum.
long timeoutMilliseconds(double seconds)
{
    // Non-positive or absurd values fall back to the platform default of 60 s.
    if (!std::isfinite(seconds) || seconds <= 0)
        return 60000;
    const double ms = std::ceil(seconds * 1000.0);
    if (ms >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return long(ms);
}

// A line break or NUL in a field would let it smuggle in further header lines.
bool isSafeHeaderText(std::string_view text)
{
    // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
    // would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Frees the handle and the header list on every return path of perform. libcurl does not copy the
// list, so it has to live until the transfer is over.
struct EasyHandle {
    CURL* handle = curl_easy_init();
    curl_slist* headers = nullptr;
    ~EasyHandle()
    {
        curl_slist_free_all(headers);
        if (handle)
            curl_easy_cleanup(handle);
    }
};

} // namespace

CurlTransport::CurlTransport()
    : CurlTransport(Limits{})
{
}

CurlTransport::CurlTransport(Limits limits)
    : m_limits(limits)
{
    initialiseCurlOnce();
}

std::shared_ptr<HttpTransport> CurlTransport::shared()
{
    static auto* transport = new std::shared_ptr<HttpTransport>(std::make_shared<CurlTransport>());
    return *transport;
}

TransportOutcome CurlTransport::perform(const HttpRequest& request, const std::atomic<bool>* cancel)
{
    const std::string scheme = urlScheme(request.url);
    if (scheme != "http" && scheme != "https") {
        TransportOutcome outcome;
        outcome.kind = TransportOutcome::Kind::notHttp;
        outcome.error = "unsupported URL scheme";
        return outcome;
    }
    if (cancel && cancel->load())
        return failed("cancelled");

    EasyHandle easy;
    if (!easy.handle)
        return failed("no curl handle");
    CURL* h = easy.handle;

    Exchange exchange(m_limits);
    exchange.cancel = cancel;

    for (const auto& [name, value] : request.headers) {
        if (!isSafeHeaderText(name) || !isSafeHeaderText(value) || name.empty())
            return failed("invalid header field");
    }

    for (const auto& [name, value] : request.headers) {
        // libcurl reads "Name:" with nothing after it as an order to drop that header, while
        // "Name;" sends it with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        easy.headers = curl_slist_append(easy.headers, line.c_str());
    }
    // No "Expect: 100-continue" round trip before a body.
    easy.headers = curl_slist_append(easy.headers, "Expect:");

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    // Keeps libcurl from using signals for its timeouts, which matters when exchanges run on
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, m_limits.maxRedirects);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMilliseconds(request.timeoutInterval));
    curl_easy_setopt(h, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, easy.headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &exchange);
    // Progress callbacks are off by default; without this onProgress would not run and cancel
    // would go unnoticed during the transfer.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    // Lets libcurl refuse a response whose announced length is over the cap, while onBody covers
    // lengths not known beforehand. The test keeps the cast from overflowing.
    if (m_limits.maxBodyBytes <= std::size_t(std::numeric_limits<curl_off_t>::max()))
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_limits.maxBodyBytes));

    if (request.method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        // The size is set explicitly because a body may contain NUL bytes. POSTFIELDS only borrows
        // the data, which stays valid as request outlives the transfer; it also selects POST, so
        // other methods just replace the verb.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        if (request.method != "POST")
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        // A callback that refuses data surfaces as a generic write error, so the flag is checked
        // first to give the real reason.
        if (exchange.overCap)
            return failed("response larger than allowed");
        return failed(curl_easy_strerror(code));
    }

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status <= 0)
        return failed("no response status");

    TransportOutcome outcome;
    outcome.kind = TransportOutcome::Kind::response;
    outcome.response.status = int(status);
    outcome.response.headers = exchange.headers.headers();
    outcome.response.body = std::move(exchange.body);
    return outcome;
}

} // namespace platform
