#include "app/AppURLRouter.h"

#include <algorithm>
#include <cctype>

#include "app/AppLog.h"
#include "platform/foundation/Text.h"

namespace nulva {

namespace {

std::string lowercased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A scheme is letters, digits, "+", "-" and "." of any length: shown as it is when short and
// plain, else quoted and cut. Only the scheme: the rest of a link may be private.
std::string shownScheme(const std::string& scheme)
{
    constexpr std::size_t shown = 32;
    if (scheme.empty())
        return "?";
    const bool plain = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
    if (plain && scheme.size() <= shown)
        return scheme;
    return platform::quotedForLog(scheme, shown);
}

} // namespace

AppURLRouter::AppURLRouter(std::function<void()> openPopover, URLParser parser)
    : m_openPopover(std::move(openPopover))
    , m_parser(std::move(parser))
    , m_ignored(appLogger(), platform::LogLevel::error, "Ignored links Nulva does not own")
{
}

void AppURLRouter::handleGetURLEvent(const std::optional<std::string>& text)
{
    if (!text || !m_parser)
        return;
    if (const auto url = m_parser(*text))
        route(*url);
}

void AppURLRouter::route(const URLReference& url)
{
    if (url.scheme && lowercased(*url.scheme) == "nulva") {
        if (m_openPopover)
            m_openPopover();
        return;
    }
    m_ignored.log("Ignored a link Nulva does not own: " + shownScheme(url.scheme.value_or("")));
}

} // namespace nulva
