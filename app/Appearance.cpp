/*
 * Turns a stored appearance into a mode, records it and passes it to the installed host, then
 * notifies the rest of the program. Theme changes on the desktop come back through the observer
 * installed here and restyle the windows only in automatic mode.
 */
#include "app/Appearance.h"

#include <atomic>

#include "app/AppLog.h"
#include "platform/foundation/NotificationCenter.h"

namespace nulva {

namespace {
std::atomic<AppearanceHost*> g_host{nullptr};
bool g_observersInstalled = false;
} // namespace

int appearanceIndex(const std::string& stored)
{
    if (stored == "light")
        return 1;
    if (stored == "dark")
        return 2;
    return 0;
}

AppearanceMode appearanceModeForIndex(int index)
{
    switch (index) {
    case 1:
        return AppearanceMode::light;
    case 2:
        return AppearanceMode::dark;
    default:
        return AppearanceMode::automatic;
    }
}

AppearanceHost* appearanceHost()
{
    return g_host.load();
}

AppearanceHost* setAppearanceHost(AppearanceHost* host)
{
    return g_host.exchange(host);
}

void applyAppearance(int index)
{
    const AppearanceMode mode = appearanceModeForIndex(index);
    // Recorded before the windows and the notification, so whoever reacts to either reads the new
    // mode.
    setAppliedAppearanceMode(mode);
    AppearanceHost* host = appearanceHost();
    if (host)
        host->applyToWindows(mode);
    platform::NotificationCenter::defaultCenter().post(appearanceChangedNotification);
    // Without a host the flag stays false, so the next call with one installs the observers.
    if (!g_observersInstalled && host) {
        // Set first, so a nested applyAppearance during installation cannot install them twice.
        g_observersInstalled = true;
        host->installObservers([](bool dark) { systemAppearanceChanged(dark); });
    }
}

void systemAppearanceChanged(bool dark)
{
    appLogger().info(dark ? "desktop appearance dark" : "desktop appearance light");
    setSystemAppearanceIsDark(dark);
    // With a fixed light or dark mode the windows keep their look, but the change is still posted
    // below.
    if (AppearanceHost* host = appearanceHost(); host && appliedAppearanceMode() == AppearanceMode::automatic)
        host->applyToWindows(AppearanceMode::automatic);
    platform::NotificationCenter::defaultCenter().post(appearanceChangedNotification);
}

bool appearanceObserversInstalled()
{
    return g_observersInstalled;
}

} // namespace nulva
