#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/combine/Combine.h"
#include "platform/foundation/Lifetime.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "posture/MotionAuthorization.h"
#include "ui/style/ThemeColor.h"

namespace ravozozerir {
class NotificationAuthorizationCenter;
}

namespace nulva {

// What a permission card shows after its name: a text of the caller's own in a colour, nothing,
// the granted label, the denied text, or a spinner.
struct PermissionStatus {
    enum class Kind {
        custom,
        none,
        granted,
        denied,
        waiting,
    };
    Kind kind = Kind::none;
    // custom only.
    std::string text;
    ThemeColor color = ThemeColor::secondaryText;

    bool operator==(const PermissionStatus&) const = default;
};

// The one action a permission card offers.
enum class PermissionAction {
    allow,
    openSettings,
    none,
};

struct PermissionRow {
    PermissionStatus status;
    PermissionAction action = PermissionAction::none;
    bool operator==(const PermissionRow&) const = default;
};

// A row whose status is its kind alone (no text of its own).
PermissionRow plainPermissionRow(PermissionStatus::Kind kind, PermissionAction action);

// Head motion by its authorization: refused (denied or restricted) shows denied with the
// settings button where the desktop has a page for it; authorized shows granted; undecided
// offers to allow, or spins while a request runs.
PermissionRow motionPermissionRow(MotionAuthorization authorization, bool requested, bool hasSettingsPage);

// Notifications by the platform's status and the card's two flags: the platform's answer
// wins; undecided spins while requesting, offers to allow before the first request, and
// reads as denied after a request that changed nothing.
PermissionRow notificationPermissionRow(platform::NotificationAuthorizationStatus status, bool isRequesting,
                                        bool hasRequested, bool hasSettingsPage);

// The notification card's state: its two flags (for as long as the card lives), the request
// its allow button makes (one at a time, raced against 2 s), and the centre's polling while
// the card is on screen. Main thread.
class NotificationPermissionModel {
public:
    static constexpr double requestTimeout = 2.0;

    // The settings button shows where the centre can open the desktop's notification settings.
    explicit NotificationPermissionModel(ravozozerir::NotificationAuthorizationCenter& center);
    ~NotificationPermissionModel();

    NotificationPermissionModel(const NotificationPermissionModel&) = delete;
    NotificationPermissionModel& operator=(const NotificationPermissionModel&) = delete;

    PermissionRow row() const;
    bool isRequesting() const { return m_isRequesting; }
    bool hasRequested() const { return m_hasRequested; }

    // The allow button: ignored while a request runs.
    void allow();
    void openSettings();
    // The card comes on screen or goes: the centre polls in between. Balanced.
    void appear();
    void disappear();

    // Each change of what the card shows (the centre's status or a flag).
    std::function<void()> onChange;

private:
    void changed();

    ravozozerir::NotificationAuthorizationCenter& m_center;
    bool m_isRequesting = false;
    bool m_hasRequested = false;
    bool m_polling = false;
    platform::AnyCancellable m_statusSubscription;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
