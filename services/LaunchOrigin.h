#pragma once

#include <optional>

#include "services/LaunchAtLoginBackend.h"

namespace ravozozerir {

// Whether this launch was made by the desktop because the application opens at login.
// Answered once per process. Main thread.
namespace LaunchOrigin {

// Within this many seconds of boot, an application registered to open at login is taken to
// have been started at login.
inline constexpr double loginUptimeLimit = 90.0;

// Decides and stores the answer the first time; later calls do nothing.
void detect();
// nullopt until detect has run.
std::optional<bool> wasLaunchedAtLogin();

// The rule: the login argument wins; otherwise registered (enabled) and booted less than
// loginUptimeLimit seconds ago.
bool decide(bool hasLoginArgument, LaunchAtLoginStatus status, double secondsSinceBoot);

} // namespace LaunchOrigin

} // namespace ravozozerir
