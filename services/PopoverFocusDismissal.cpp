#include "services/PopoverFocusDismissal.h"

#include "platform/appkit/AppPort.h"
#include "services/StatusItemReveal.h"

namespace ravozozerir {

using platform::AppPort;
using platform::GlobalClickMonitor;

PopoverFocusDismissal::PopoverFocusDismissal(std::shared_ptr<platform::PopoverPort> popover)
    : m_popover(std::move(popover))
{
    m_observers.push_back(m_popover->addDidShowObserver(m_lifetime.whileAlive([this] { installClickMonitor(); })));
    m_observers.push_back(m_popover->addDidCloseObserver(m_lifetime.whileAlive([this] { removeClickMonitor(); })));
    AppPort& app = AppPort::shared();
    m_observers.push_back(
        app.addDidResignActiveObserver(m_lifetime.whileAlive([this] { dismissCheck(false, FocusChange::yes); })));
    m_workspaceObserver = app.addApplicationActivatedObserver(m_lifetime.whileAlive([this](std::optional<int> pid) {
        dismissCheck(pid && *pid == AppPort::shared().processIdentifier(), FocusChange::yes);
    }));
    if (m_popover->isShown())
        installClickMonitor();
}

PopoverFocusDismissal::~PopoverFocusDismissal()
{
    m_lifetime.end();
    removeClickMonitor();
    m_observers.clear();
    m_workspaceObserver.reset();
}

void PopoverFocusDismissal::installClickMonitor()
{
    if (m_clickMonitor)
        return;
    m_clickMonitor = GlobalClickMonitor::shared().addMonitor(
        m_lifetime.whileAlive([this] { dismissCheck(false, FocusChange::no); }));
}

void PopoverFocusDismissal::removeClickMonitor()
{
    if (!m_clickMonitor)
        return;
    GlobalClickMonitor::shared().removeMonitor(*m_clickMonitor);
    m_clickMonitor.reset();
}

void PopoverFocusDismissal::dismissCheck(bool ownActivation, FocusChange focusChange)
{
    const bool shown = m_popover->isShown();
    const bool transient = m_popover->behavior() == platform::PopoverBehavior::transient;
    const bool modal = AppPort::shared().hasModalWindow();
    if (!PopoverFocusDismissPolicy::shouldDismiss(shown, modal, !transient, ownActivation))
        return;
    // A loss of focus may be reported late, after the popover was shown again and took the
    // focus back: where the focus is now decides, not the report.
    if (focusChange == FocusChange::yes && AppPort::shared().holdsFocus())
        return;
    m_popover->performClose();
}

} // namespace ravozozerir
