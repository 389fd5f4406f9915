#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/RateLimitedLine.h"

namespace nulva {

// A URL as far as the router reads it.
struct URLReference {
    // Absent for a relative reference.
    std::optional<std::string> scheme;
};

// Parses one URL string; nullopt when it is not a URL at all.
using URLParser = std::function<std::optional<URLReference>(const std::string&)>;

// Turns URLs handed to the running program into its one action: any URL of the "nulva"
// scheme, in any letter case and whatever its host, path or query, opens the popover.
// Other schemes are logged by their scheme alone (a flood of them by a count) and dropped.
// Main thread only.
class AppURLRouter {
public:
    AppURLRouter(std::function<void()> openPopover, URLParser parser);

    // A URL string as it arrived; none or one that does not parse is ignored silently.
    void handleGetURLEvent(const std::optional<std::string>& text);
    void route(const URLReference& url);

private:
    std::function<void()> m_openPopover;
    URLParser m_parser;
    platform::RateLimitedLine m_ignored;
};

} // namespace nulva
