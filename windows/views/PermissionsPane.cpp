#include "windows/views/PermissionsPane.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/appkit/AppPort.h"
#include "posture/MotionHub.h"
#include "windows/views/Localized.h"
#include "windows/views/PermissionCard.h"

namespace nulva {

PermissionsPane::PermissionsPane(const WindowServices& services, QWidget* parent)
    : PaneScaffold(localized("settings.tab.permissions"), localized("settings.permissions.subtitle"), parent)
    , m_hub(services.hub)
    , m_motion(new MotionPermissionCard(services.hub))
    , m_notifications(new NotificationPermissionCard(services.notifications))
{
    setObjectName(QStringLiteral("settings.pane.permissions"));
    contentLayout()->setSpacing(12);
    addContent(m_motion);
    addContent(m_notifications);
}

PermissionsPane::~PermissionsPane() = default;

void PermissionsPane::showEvent(QShowEvent* event)
{
    PaneScaffold::showEvent(event);
    if (event->spontaneous() || m_activation)
        return;
    m_hub.refreshAuthorization();
    m_activation = platform::AppPort::shared().addDidBecomeActiveObserver([this] { m_hub.refreshAuthorization(); });
}

void PermissionsPane::hideEvent(QHideEvent* event)
{
    PaneScaffold::hideEvent(event);
    if (!event->spontaneous())
        m_activation.reset();
}

} // namespace nulva
