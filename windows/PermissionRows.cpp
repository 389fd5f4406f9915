/*
 * Maps authorization states to the status and action of a permission card, and runs the
 * notification card on top of that mapping. NotificationPermissionModel stores no row: row
 * rebuilds it from the centre's status and the two flags, and onChange tells the owner when to ask
 * again. appear and disappear bracket the centre's polling.
 */
#include "windows/PermissionRows.h"

#include "services/NotificationAuthorizationCenter.h"
#include "services/NotificationDisplayState.h"

namespace nulva {

namespace {

PermissionRow deniedRow(bool hasSettingsPage)
{
    // Without a settings page the row still reads as denied, but a button would have nothing to
    // open.
    return plainPermissionRow(PermissionStatus::Kind::denied,
                              hasSettingsPage ? PermissionAction::openSettings : PermissionAction::none);
}

} // namespace

PermissionRow plainPermissionRow(PermissionStatus::Kind kind, PermissionAction action)
{
    PermissionRow row;
    row.status.kind = kind;
    row.action = action;
    return row;
}

PermissionRow motionPermissionRow(MotionAuthorization authorization, bool requested, bool hasSettingsPage)
{
    switch (authorization) {
    case MotionAuthorization::denied:
    case MotionAuthorization::restricted: return deniedRow(hasSettingsPage);
    case MotionAuthorization::authorized:
        return plainPermissionRow(PermissionStatus::Kind::granted, PermissionAction::none);
    case MotionAuthorization::notDetermined: break;
    }
    // Looked at only while undecided, so a flag left set after the answer cannot hide granted or
    // denied.
    if (requested)
        return plainPermissionRow(PermissionStatus::Kind::waiting, PermissionAction::none);
    return plainPermissionRow(PermissionStatus::Kind::none, PermissionAction::allow);
}

PermissionRow notificationPermissionRow(platform::NotificationAuthorizationStatus status, bool isRequesting,
                                        bool hasRequested, bool hasSettingsPage)
{
    using State = ravozozerir::NotificationDisplayState;
    // Of the four states only idle leaves the switch, and it ends in the allow button.
    switch (ravozozerir::resolveNotificationDisplayState(status, isRequesting, hasRequested)) {
    case State::granted: return plainPermissionRow(PermissionStatus::Kind::granted, PermissionAction::none);
    case State::denied: return deniedRow(hasSettingsPage);
    case State::requesting: return plainPermissionRow(PermissionStatus::Kind::waiting, PermissionAction::none);
    case State::idle: break;
    }
    return plainPermissionRow(PermissionStatus::Kind::none, PermissionAction::allow);
}

NotificationPermissionModel::NotificationPermissionModel(ravozozerir::NotificationAuthorizationCenter& center)
    : m_center(center)
{
    // dropFirst skips the value delivered on subscribing, so onChange hears later statuses only;
    // the first is read through row.
    m_statusSubscription =
        m_center.status().publisher().dropFirst().sink(m_lifetime.whileAlive([this](const auto&) { changed(); }));
}

NotificationPermissionModel::~NotificationPermissionModel()
{
    // A request's late answer is dropped from here on. disappear then stops the polling if the
    // card was still on screen.
    m_lifetime.end();
    disappear();
}

PermissionRow NotificationPermissionModel::row() const
{
    return notificationPermissionRow(m_center.status().value(), m_isRequesting, m_hasRequested,
                                     m_center.canOpenSystemSettings());
}

void NotificationPermissionModel::allow()
{
    if (m_isRequesting)
        return;
    // Both flags are set before changed, so that the row read from onChange already spins, and
    // before the request, so that an answer given at once is not overwritten.
    m_isRequesting = true;
    m_hasRequested = true;
    changed();
    using namespace platform::NotificationAuthorizationOption;
    m_center.requestAuthorization(alert | sound, requestTimeout,
                                  m_lifetime.whileAlive([this](platform::NotificationAuthorizationStatus) {
                                      // The status passed in is ignored, as row reads the centre's
                                      // own. m_hasRequested stays set, which tells an unanswered
                                      // request from none made.
                                      m_isRequesting = false;
                                      changed();
                                  }));
}

void NotificationPermissionModel::openSettings()
{
    m_center.openSystemSettings();
}

void NotificationPermissionModel::appear()
{
    // Two calls in a row start the polling once, so the single stop in disappear matches it.
    if (m_polling)
        return;
    m_polling = true;
    m_center.startPolling();
}

void NotificationPermissionModel::disappear()
{
    // The destructor comes through here too, and a card that never appeared must not stop polling
    // it did not start.
    if (!m_polling)
        return;
    m_polling = false;
    m_center.stopPolling();
}

void NotificationPermissionModel::changed()
{
    if (onChange)
        onChange();
}

} // namespace nulva
