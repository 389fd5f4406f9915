/*
 * Keeps the applied mode and the system's preference in separate atomics and combines them on each
 * query. A system change that arrives while a fixed mode applies is therefore kept, and counts
 * once the mode is automatic again.
 */
#include "ui/style/AppearanceMode.h"

#include <atomic>

namespace nulva {

namespace {
std::atomic<AppearanceMode> g_applied{AppearanceMode::automatic};
std::atomic<bool> g_systemDark{false};
} // namespace

AppearanceMode appliedAppearanceMode()
{
    return g_applied.load();
}

void setAppliedAppearanceMode(AppearanceMode mode)
{
    g_applied.store(mode);
}

bool systemAppearanceIsDark()
{
    return g_systemDark.load();
}

void setSystemAppearanceIsDark(bool dark)
{
    g_systemDark.store(dark);
}

bool effectiveAppearanceIsDark()
{
    switch (appliedAppearanceMode()) {
    case AppearanceMode::light:
        return false;
    case AppearanceMode::dark:
        return true;
    case AppearanceMode::automatic:
        break;
    }
    return systemAppearanceIsDark();
}

} // namespace nulva
