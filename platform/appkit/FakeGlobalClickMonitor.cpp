/*
 * Keeps handlers by rising token and calls them in the order they were added.
 */
#include "platform/appkit/FakeGlobalClickMonitor.h"

#include <vector>

namespace platform {

std::optional<GlobalClickMonitor::Token> FakeGlobalClickMonitor::addMonitor(Handler handler)
{
    ++adds;
    // A refused call still counts in adds, but stores nothing and uses up no token.
    if (!givesTokens)
        return std::nullopt;
    const Token token = m_next++;
    m_handlers[token] = std::move(handler);
    return token;
}

void FakeGlobalClickMonitor::removeMonitor(Token token)
{
    ++removes;
    m_handlers.erase(token);
}

void FakeGlobalClickMonitor::click()
{
    // Copied first, since a handler may change the map; one removed during the click is still
    // called.
    std::vector<Handler> handlers;
    for (const auto& [token, handler] : m_handlers)
        handlers.push_back(handler);
    for (const auto& handler : handlers)
        handler();
}

} // namespace platform
