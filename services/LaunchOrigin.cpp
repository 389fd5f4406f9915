/*
 * Works out once whether the process was started at login, from a launch argument, the login-item
 * status and the uptime, and keeps the answer for later callers.
 */
#include "services/LaunchOrigin.h"

#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/RunLoop.h"
#include "platform/login/AutostartEntry.h"
#include "services/LaunchAtLogin.h"

namespace ravozozerir::LaunchOrigin {

namespace {
std::optional<bool> g_answer;
}

bool decide(bool hasLoginArgument, LaunchAtLoginStatus status, double secondsSinceBoot)
{
    if (hasLoginArgument)
        return true;
    if (status != LaunchAtLoginStatus::enabled)
        return false;
    // The limit itself is excluded: with status enabled and no argument, 89.9 seconds gives true
    // and 90.0 gives false.
    return secondsSinceBoot < loginUptimeLimit;
}

void detect()
{
    if (g_answer)
        return;
    const bool marker = platform::ProcessInfo::hasArgument(platform::AutostartEntry::launchedAtLoginArgument);
    // The status is read only when the argument does not decide.
    const LaunchAtLoginStatus status = marker ? LaunchAtLoginStatus::unknown : LaunchAtLogin::status();
    g_answer = decide(marker, status, platform::RunLoop::main().uptime());
}

std::optional<bool> wasLaunchedAtLogin()
{
    return g_answer;
}

} // namespace ravozozerir::LaunchOrigin
