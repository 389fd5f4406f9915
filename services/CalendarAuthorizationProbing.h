#pragma once

#include <functional>

namespace ravozozerir {

// The platform's answer on calendar (event) access. Values outside the cases may arrive.
enum class CalendarAuthorizationStatus {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    fullAccess = 3,
    writeOnly = 4,
};

// The platform side of the calendar authorization centre.
class CalendarAuthorizationProbing {
public:
    using GrantReply = std::function<void(bool)>;

    virtual ~CalendarAuthorizationProbing() = default;
    virtual CalendarAuthorizationStatus authorizationStatus() = 0;
    virtual void resetStore() = 0;
    // Never fails: a platform error answers false. The reply may come later or on another thread.
    virtual void requestFullAccess(GrantReply reply) = 0;
};

// Linux has no calendar permission to ask for: access is restricted, requests are refused
// (on the next run-loop turn) and there is no store to reset.
class SystemCalendarAuthorizationProbe final : public CalendarAuthorizationProbing {
public:
    CalendarAuthorizationStatus authorizationStatus() override;
    void resetStore() override;
    void requestFullAccess(GrantReply reply) override;
};

} // namespace ravozozerir
