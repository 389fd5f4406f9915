#include "services/PopoverFocusDismissal.h"

#include "platform/appkit/AppPort.h"
#include "services/StatusItemReveal.h"

namespace ravozozerir {

using platform::AppPort;
using platform::GlobalClickMonitor;

PopoverFocusDismissal::PopoverFocusDismissal(std::shared_ptr<platform::PopoverPort> popover)
    : m_popover(std::move(popover))
{
    std::weak_ptr<bool> alive = m_alive;
    m_observers.push_back(m_popover->addDidShowObserver([this, alive] {
        if (alive.lock())
            installClickMonitor();
    }));
    m_observers.push_back(m_popover->addDidCloseObserver([this, alive] {
        if (alive.lock())
            removeClickMonitor();
    }));
    AppPort& app = AppPort::shared();
    m_observers.push_back(app.addDidResignActiveObserver([this, alive] {
        if (alive.lock())
            dismissCheck(false);
    }));
    m_workspaceObserver = app.addApplicationActivatedObserver([this, alive](std::optional<int> pid) {
        if (!alive.lock())
            return;
        dismissCheck(pid && *pid == AppPort::shared().processIdentifier());
    });
    if (m_popover->isShown())
        installClickMonitor();
}

PopoverFocusDismissal::~PopoverFocusDismissal()
{
    *m_alive = false;
    removeClickMonitor();
    m_observers.clear();
    m_workspaceObserver.reset();
}

void PopoverFocusDismissal::installClickMonitor()
{
    if (m_clickMonitor)
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_clickMonitor = GlobalClickMonitor::shared().addMonitor([this, alive] {
        if (auto flag = alive.lock(); flag && *flag)
            dismissCheck(false);
    });
}

void PopoverFocusDismissal::removeClickMonitor()
{
    if (!m_clickMonitor)
        return;
    GlobalClickMonitor::shared().removeMonitor(*m_clickMonitor);
    m_clickMonitor.reset();
}

void PopoverFocusDismissal::dismissCheck(bool ownActivation)
{
    const bool shown = m_popover->isShown();
    const bool transient = m_popover->behavior() == platform::PopoverBehavior::transient;
    const bool modal = AppPort::shared().hasModalWindow();
    if (PopoverFocusDismissPolicy::shouldDismiss(shown, modal, !transient, ownActivation))
        m_popover->performClose();
}

} // namespace ravozozerir
