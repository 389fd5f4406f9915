/*
 * Checks a request's scheme, stamps a copy with the user agent and the time-out, and hands it to
 * the shared session. The transport's outcome becomes either a returned response, whatever its
 * status, or a thrown HTTPError.
 */
#include "services/HTTPClient.h"

#include "platform/net/CurlTransport.h"
#include "services/AppConfig.h"

namespace ravozozerir {

HTTPClient::HTTPClient(std::shared_ptr<platform::HttpTransport> session, std::string userAgent)
    : m_session(std::move(session))
    , m_userAgent(std::move(userAgent))
{
}

HTTPClient::HTTPClient(const AppConfig& config)
    : HTTPClient(platform::CurlTransport::shared(), config.userAgent())
{
}

double HTTPClient::effectiveTimeout(double requested)
{
    // The comparison is exact: 60 becomes 15, while 59 and 61 pass unchanged.
    return requested == 60.0 ? 15.0 : requested;
}

platform::HttpResponse HTTPClient::send(const platform::HttpRequest& request, const std::atomic<bool>* cancel) const
{
    const std::string scheme = platform::urlScheme(request.url);
    if (scheme != "http" && scheme != "https")
        throw HTTPError::invalidResponse();

    // The caller's request is const and stays as it was; only the copy is stamped.
    platform::HttpRequest copy = request;
    copy.setHeader("User-Agent", m_userAgent);
    copy.timeoutInterval = effectiveTimeout(request.timeoutInterval);

    // A client built without a session reports the same error as a failed exchange.
    if (!m_session)
        throw HTTPError::transport();
    platform::TransportOutcome outcome = m_session->perform(copy, cancel);
    switch (outcome.kind) {
    case platform::TransportOutcome::Kind::response:
        return std::move(outcome.response);
    case platform::TransportOutcome::Kind::notHttp:
        throw HTTPError::invalidResponse();
    case platform::TransportOutcome::Kind::failed:
        break;
    }
    throw HTTPError::transport();
}

} // namespace ravozozerir
