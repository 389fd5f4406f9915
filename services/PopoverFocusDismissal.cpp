/*
 * Turns reports that the user went elsewhere into one decision, dismissCheck, which closes the
 * popover or leaves it open. The constructor subscribes to popover, application and workspace
 * events; the click monitor comes with the show and goes with the close. A click is acted on at
 * once, while a focus report is checked against the current focus. A report that comes too early
 * is parked in m_waiting and judged again from focusWaitEnded, unless the popover closes first.
 */
#include "services/PopoverFocusDismissal.h"

#include "platform/appkit/AppPort.h"
#include "platform/foundation/Log.h"
#include "services/StatusItemReveal.h"

namespace ravozozerir {

namespace {

const platform::Logger& logger()
{
    static const auto* log = new platform::Logger("ravozozerir", "Popover");
    return *log;
}

} // namespace

using platform::AppPort;
using platform::GlobalClickMonitor;

PopoverFocusDismissal::PopoverFocusDismissal(std::shared_ptr<platform::PopoverPort> popover)
    : m_popover(std::move(popover))
{
    m_observers.push_back(m_popover->addDidShowObserver(m_lifetime.whileAlive([this] { installClickMonitor(); })));
    m_observers.push_back(m_popover->addDidCloseObserver(m_lifetime.whileAlive([this] {
        removeClickMonitor();
        m_waiting.reset();
    })));
    m_observers.push_back(m_popover->addFocusWaitEndedObserver(m_lifetime.whileAlive([this] { focusWaitEnded(); })));
    AppPort& app = AppPort::shared();
    m_observers.push_back(
        app.addDidResignActiveObserver(m_lifetime.whileAlive([this] { dismissCheck({"resign active"}); })));
    m_workspaceObserver = app.addApplicationActivatedObserver(m_lifetime.whileAlive([this](std::optional<int> pid) {
        // An unknown pid counts as another application, so the check goes on.
        dismissCheck({"application activated (pid " + (pid ? std::to_string(*pid) : std::string("unknown")) + ")",
                      pid && *pid == AppPort::shared().processIdentifier()});
    }));
    // A popover already on screen sends no further show event, so its monitor is installed here.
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
    // A second token would overwrite the first, whose monitor could then no longer be removed.
    if (m_clickMonitor)
        return;
    m_clickMonitor = GlobalClickMonitor::shared().addMonitor(
        m_lifetime.whileAlive([this] { dismissCheck({"click in another application", false, false}); }));
}

void PopoverFocusDismissal::removeClickMonitor()
{
    if (!m_clickMonitor)
        return;
    GlobalClickMonitor::shared().removeMonitor(*m_clickMonitor);
    m_clickMonitor.reset();
}

void PopoverFocusDismissal::dismissCheck(const Trigger& trigger)
{
    const bool shown = m_popover->isShown();
    const bool transient = m_popover->behavior() == platform::PopoverBehavior::transient;
    const bool modal = AppPort::shared().hasModalWindow();
    if (!PopoverFocusDismissPolicy::shouldDismiss(shown, modal, !transient, trigger.ownActivation))
        return;
    if (!trigger.focusChange) {
        logger().debug("popover closes: " + trigger.name);
        m_popover->performClose();
        return;
    }
    // A loss of focus may be reported late, after the popover was shown again: where the focus
    // is now decides, not the report. While the focus is still on its way to the popover, the
    // display cannot tell yet.
    const bool ours = AppPort::shared().holdsFocus();
    if (!ours && m_popover->awaitsFocus()) {
        logger().debug("popover waits: " + trigger.name + ", display focus on its way");
        m_waiting = trigger;
        return;
    }
    // This report has been judged against the current focus, so an older parked one has nothing
    // left to decide.
    m_waiting.reset();
    logger().debug(std::string(ours ? "popover stays: " : "popover closes: ") + trigger.name + ", display focus "
                   + (ours ? "ours" : "elsewhere"));
    if (!ours)
        m_popover->performClose();
}

void PopoverFocusDismissal::focusWaitEnded()
{
    if (!m_waiting)
        return;
    // Copied out before the reset, as dismissCheck takes a reference and may park the trigger in
    // m_waiting again.
    const Trigger trigger = *m_waiting;
    m_waiting.reset();
    dismissCheck(trigger);
}

} // namespace ravozozerir
