/*
 * Maps a tab to the symbol, identifier and title key of its sidebar row, and pointer state to the
 * row's look.
 */
#include "windows/SettingsTabTable.h"

namespace nulva {

namespace {

const char* symbolOf(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: return "gearshape";
    case SettingsTab::posture: return "figure.stand";
    case SettingsTab::veil: return "rectangle.tophalf.inset.filled";
    case SettingsTab::exercises: return "figure.cooldown";
    case SettingsTab::permissions: return "lock.shield";
    case SettingsTab::about: return "info.circle";
    }
    // Reached only by a value outside the listed tabs; with no default label, compilers can warn
    // when a new tab lacks a case.
    return "gearshape";
}

} // namespace

SettingsTabRow settingsTabRow(SettingsTab tab)
{
    return {tab, symbolOf(tab), "settings.sidebar." + std::string(rawValue(tab)), titleKey(tab)};
}

SidebarRowLook sidebarRowLook(bool isSelected, bool isHovering)
{
    return {isSelected, isHovering && !isSelected, isHovering && !isSelected};
}

} // namespace nulva
