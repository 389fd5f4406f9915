#include "app/AppURLRouter.h"

#include <cctype>

#include "app/AppLog.h"

namespace nulva {

namespace {

std::string lowercased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

AppURLRouter::AppURLRouter(std::function<void()> openPopover, URLParser parser)
    : m_openPopover(std::move(openPopover))
    , m_parser(std::move(parser))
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
    const std::string scheme = url.scheme && !url.scheme->empty() ? *url.scheme : "?";
    appLogger().error("Ignored a link Nulva does not own: " + scheme);
}

} // namespace nulva
