/*
 * Hands each list of identifiers unchanged to the notification centre, one call for notifications
 * already delivered and the other for requests still pending; it keeps no record of either.
 */
#include "nudges/UserNotificationRemoval.h"

#include "platform/notifications/UserNotificationCenter.h"

namespace nulva {

UserNotificationRemoval::UserNotificationRemoval(platform::UserNotificationCenter& center)
    : m_center(center)
{
}

void UserNotificationRemoval::removeDelivered(const std::vector<std::string>& identifiers)
{
    m_center.removeDeliveredNotifications(identifiers);
}

void UserNotificationRemoval::removePending(const std::vector<std::string>& identifiers)
{
    m_center.removePendingNotificationRequests(identifiers);
}

} // namespace nulva
