#pragma once

#include <string>

#include "pages/SettingsPresenting.h"

namespace nulva {

// How the sidebar shows a tab.
struct SettingsTabRow {
    SettingsTab tab;
    // The symbol's name in the symbol table.
    const char* symbol;
    // "settings.sidebar." + the raw value.
    std::string identifier;
    // "settings.tab." + the raw value.
    std::string titleKey;
};

SettingsTabRow settingsTabRow(SettingsTab tab);

// What a sidebar row draws under the pointer: the selected row keeps its own look and
// cursor; another row takes the raised fill and the pointing hand.
struct SidebarRowLook {
    bool selectedFill;
    bool hoverFill;
    bool pointingHand;
};
SidebarRowLook sidebarRowLook(bool isSelected, bool isHovering);

} // namespace nulva
