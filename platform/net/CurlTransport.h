#pragma once

#include <cstddef>
#include <memory>

#include "platform/net/HttpTransport.h"

namespace platform {

// HTTP and HTTPS over libcurl, one easy handle per exchange. Only http and https URLs
// are fetched, redirects are followed a bounded number of times (http and https only),
// and a body above the cap ends the exchange as failed.
class CurlTransport final : public HttpTransport {
public:
    struct Limits {
        std::size_t maxBodyBytes = 4 * 1024 * 1024;
        std::size_t maxHeaderBytes = 64 * 1024;
        long maxRedirects = 5;
    };

    CurlTransport();
    explicit CurlTransport(Limits limits);

    // The process-wide transport (the platform's shared session); never destroyed, so
    // exchanges still running at exit never see it go away.
    static std::shared_ptr<HttpTransport> shared();

    TransportOutcome perform(const HttpRequest& request, const std::atomic<bool>* cancel) override;

private:
    Limits m_limits;
};

} // namespace platform
