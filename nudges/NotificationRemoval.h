#pragma once

#include <string>
#include <vector>

namespace nulva {

inline constexpr const char* breakNotificationIdentifier = "nulva.break";
inline constexpr const char* weeklyNotificationIdentifier = "nulva.weekly";

// Removal of the program's own user notifications by request identifier.
class NotificationRemoval {
public:
    virtual ~NotificationRemoval() = default;
    virtual void removeDelivered(const std::vector<std::string>& identifiers) = 0;
    virtual void removePending(const std::vector<std::string>& identifiers) = 0;
};

} // namespace nulva
