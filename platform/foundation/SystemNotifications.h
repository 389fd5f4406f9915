#pragma once

namespace platform {

// Names of the system's own in-process notifications (posted on the main run loop).
inline constexpr const char* calendarDayChangedNotification = "NSCalendarDayChangedNotification";
inline constexpr const char* systemTimeZoneDidChangeNotification = "NSSystemTimeZoneDidChangeNotification";

} // namespace platform
