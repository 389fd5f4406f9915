#pragma once

#include <atomic>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

namespace platform {

// What one exchange ended with.
struct TransportOutcome {
    enum class Kind {
        response,   // an HTTP response arrived, whatever its status
        failed,     // no complete response: connection, timeout, protocol, size cap, cancellation
        notHttp,    // the exchange completed without an HTTP response
    };
    Kind kind = Kind::failed;
    HttpResponse response;
    std::string error; // description when not a response
};

// Runs one request to its end on the calling thread. Implementations are thread-safe.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // cancel, when given, is polled during the exchange; setting it ends the exchange as failed.
    virtual TransportOutcome perform(const HttpRequest& request, const std::atomic<bool>* cancel) = 0;
};

} // namespace platform
