#pragma once

#include <map>

#include "platform/appkit/GlobalClickMonitor.h"

namespace platform {

// Hands out tokens (or none, when told) and delivers clicks the test makes.
class FakeGlobalClickMonitor final : public GlobalClickMonitor {
public:
    std::optional<Token> addMonitor(Handler handler) override;
    void removeMonitor(Token token) override;

    // A mouse-down in another application.
    void click();
    std::size_t installed() const { return m_handlers.size(); }

    bool givesTokens = true;
    int adds = 0;
    int removes = 0;

private:
    std::map<Token, Handler> m_handlers;
    Token m_next = 1;
};

} // namespace platform
