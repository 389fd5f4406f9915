#include "services/AppActiveRefreshObserver.h"

#include "platform/appkit/AppPort.h"
#include "platform/foundation/RunLoop.h"

namespace ravozozerir {

AppActiveRefreshObserver::AppActiveRefreshObserver(std::function<void()> handler)
    : m_handler(std::move(handler))
{
    std::weak_ptr<bool> alive = m_alive;
    m_token = platform::AppPort::shared().addDidBecomeActiveObserver([this, alive] {
        platform::RunLoop::main().post([this, alive] {
            if (alive.lock())
                m_handler();
        });
    });
}

AppActiveRefreshObserver::~AppActiveRefreshObserver()
{
    m_token.reset();
}

} // namespace ravozozerir
