#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpTransport.h"
#include "services/HTTPError.h"

namespace ravozozerir {

struct AppConfig;

// Stamps the library's user agent and time-out rule on a request and runs it. Immutable;
// copies share the session. send blocks the calling thread (a worker, never the main thread).
class HTTPClient {
public:
    HTTPClient(std::shared_ptr<platform::HttpTransport> session, std::string userAgent);
    // The shared session with the configuration's user agent.
    explicit HTTPClient(const AppConfig& config);

    // Any status is a normal return. Throws HTTPError::transport (no complete exchange,
    // cancellation included) or HTTPError::invalidResponse (not http or https; nothing sent).
    platform::HttpResponse send(const platform::HttpRequest& request, const std::atomic<bool>* cancel = nullptr) const;

    const std::string& userAgent() const { return m_userAgent; }
    const std::shared_ptr<platform::HttpTransport>& session() const { return m_session; }

    // A request's timeout as sent: exactly 60 s (the default) becomes 15 s.
    static double effectiveTimeout(double requested);

private:
    std::shared_ptr<platform::HttpTransport> m_session;
    std::string m_userAgent;
};

} // namespace ravozozerir
