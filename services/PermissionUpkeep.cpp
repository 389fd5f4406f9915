/*
 * Drives a centre's status callbacks from two independent sources: activations, with a delayed
 * second read, and a counted poll that it hands to a PermissionRefreshDriver.
 */
#include "services/PermissionUpkeep.h"

namespace ravozozerir {

PermissionUpkeep::PermissionUpkeep(double retryDelay, double pollInterval, Actions actions)
    : m_retryDelay(retryDelay)
    , m_pollInterval(pollInterval)
    , m_actions(std::move(actions))
{
}

void PermissionUpkeep::followActivation()
{
    m_foregroundRefresher = std::make_unique<AppActiveRefreshObserver>(m_lifetime.whileAlive([this] {
        platform::RunLoop::main().post(m_lifetime.whileAlive([this] { refreshAfterActivation(); }));
    }));
}

void PermissionUpkeep::refreshAfterActivation()
{
    // The grant is tested inside done, since before that the status is still the one from the
    // previous read.
    m_actions.refresh(m_lifetime.whileAlive([this] {
        if (m_actions.isGranted())
            return;
        const std::uint64_t id = m_nextRetry++;
        m_retries[id] = platform::RunLoop::main().postAfter(m_retryDelay, m_lifetime.whileAlive([this, id] {
            m_retries.erase(id);
            m_actions.refresh({});
        }));
    }));
}

void PermissionUpkeep::startPolling()
{
    // The driver is made at the first start and kept after the last stop, so its count carries
    // over to later starts.
    if (!m_pollDriver)
        m_pollDriver = std::make_unique<PermissionRefreshDriver>(m_pollInterval, m_actions.poll);
    m_pollDriver->acquire();
}

void PermissionUpkeep::stopPolling()
{
    if (m_pollDriver)
        m_pollDriver->release();
}

bool PermissionUpkeep::isPolling() const
{
    return m_pollDriver && m_pollDriver->isActive();
}

} // namespace ravozozerir
