/*
 * Counts holders and, while the count is above 0, keeps a repeating timer and an activation
 * observer that call the same refresh callback.
 */
#include "services/PermissionRefreshDriver.h"

#include <algorithm>

namespace ravozozerir {

PermissionRefreshDriver::PermissionRefreshDriver(double interval, std::function<void()> onRefresh)
    : m_interval(interval)
    , m_onRefresh(std::move(onRefresh))
{
}

PermissionRefreshDriver::~PermissionRefreshDriver()
{
    m_timer.cancel();
}

void PermissionRefreshDriver::acquire()
{
    // Only the step from 0 to 1 starts anything; a second timer would double the rate.
    if (m_acquisitions++ > 0)
        return;
    m_onRefresh();
    m_timer = platform::RunLoop::main().scheduleRepeating(m_interval, m_lifetime.whileAlive([this] { m_onRefresh(); }));
    m_foregroundRefresher = std::make_unique<AppActiveRefreshObserver>(m_lifetime.whileAlive([this] { m_onRefresh(); }));
}

platform::Hold PermissionRefreshDriver::hold()
{
    acquire();
    return platform::Hold(m_lifetime.whileAlive([this] { release(); }));
}

void PermissionRefreshDriver::release()
{
    // From 2, one release leaves 1 and polling goes on; at 0, remaining is -1 and the count stays
    // 0.
    const int remaining = m_acquisitions - 1;
    m_acquisitions = std::max(remaining, 0);
    if (remaining > 0)
        return;
    m_timer.cancel();
    m_foregroundRefresher.reset();
}

} // namespace ravozozerir
