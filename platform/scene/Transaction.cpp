/*
 * Keeps the open scopes as a linked stack: the constructor makes itself the static head and the
 * destructor restores the scope it replaced, so scopes must close in reverse order of opening.
 */
#include "platform/scene/Transaction.h"

#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {

const Transaction*& innermost()
{
    static const Transaction* scope = nullptr;
    return scope;
}

} // namespace

double sceneTime()
{
    return RunLoop::hasMain() ? RunLoop::main().uptime() : 0.0;
}

Transaction::Transaction(double duration, TimingFunction timing)
    : m_state{duration > 0 ? duration : 0, timing, sceneTime()}
    , m_outer(innermost())
{
    innermost() = this;
}

Transaction::~Transaction()
{
    innermost() = m_outer;
}

std::optional<Transaction::State> Transaction::current()
{
    if (const Transaction* scope = innermost())
        return scope->m_state;
    return std::nullopt;
}

} // namespace platform
