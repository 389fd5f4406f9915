#pragma once

#include "windows/WindowServices.h"
#include "windows/views/PaneScaffold.h"

namespace nulva {

class MotionPermissionCard;
class NotificationPermissionCard;

// The permissions pane: the head-motion and notification cards, kept current while shown
// (the motion permission is read again when the pane appears and each time the application
// becomes active).
class PermissionsPane final : public PaneScaffold {
    Q_OBJECT

public:
    explicit PermissionsPane(const WindowServices& services, QWidget* parent = nullptr);
    ~PermissionsPane() override;

    MotionPermissionCard* motionCard() const { return m_motion; }
    NotificationPermissionCard* notificationCard() const { return m_notifications; }

private:
    MotionPermissionCard* m_motion;
    NotificationPermissionCard* m_notifications;
};

} // namespace nulva
