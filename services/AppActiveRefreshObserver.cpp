/*
 * Each activation posts the handler to the main run loop, wrapped in a lifetime watch so that a
 * post still queued when the observer dies does nothing.
 */
#include "services/AppActiveRefreshObserver.h"

#include "platform/appkit/AppPort.h"
#include "platform/foundation/RunLoop.h"

namespace ravozozerir {

AppActiveRefreshObserver::AppActiveRefreshObserver(std::function<void()> handler)
    : m_handler(std::move(handler))
{
    m_token = platform::AppPort::shared().addDidBecomeActiveObserver(
        [this, alive = m_lifetime.watch()] { platform::RunLoop::main().post(alive.whileAlive([this] { m_handler(); })); });
}

AppActiveRefreshObserver::~AppActiveRefreshObserver()
{
    m_token.reset();
}

} // namespace ravozozerir
