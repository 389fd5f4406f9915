/*
 * Builds the settings pane that places the motion card above the notification card. The motion
 * card works from the hub and is told to read on appearing, while the notification card gets just
 * the notifications service.
 */
#include "windows/views/PermissionsPane.h"

#include <QVBoxLayout>

#include "windows/views/Localized.h"
#include "windows/views/PermissionCard.h"

namespace nulva {

PermissionsPane::PermissionsPane(const WindowServices& services, QWidget* parent)
    : PaneScaffold(localized("settings.tab.permissions"), localized("settings.permissions.subtitle"), parent)
    , m_motion(new MotionPermissionCard(services.hub, MotionPermissionCard::OnAppear::read))
    , m_notifications(new NotificationPermissionCard(services.notifications))
{
    setObjectName(QStringLiteral("settings.pane.permissions"));
    contentLayout()->setSpacing(12);
    addContent(m_motion);
    addContent(m_notifications);
}

PermissionsPane::~PermissionsPane() = default;

} // namespace nulva
