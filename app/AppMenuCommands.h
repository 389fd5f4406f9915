#pragma once

#include <optional>
#include <span>

#include "pages/SettingsPresenting.h"

namespace nulva {

// The three commands of the application menu. A tray program has no menu bar: they become
// actions of Nulva's own windows.
class AppMenuCommands {
public:
    struct Command {
        const char* titleKey;
        // The key that opens it with the primary modifier (Ctrl on Linux), if any.
        std::optional<char> shortcut;
        SettingsTab tab;
    };

    // About, Settings (Ctrl+Comma), Help, in this order.
    static std::span<const Command> commands();
    // Shows the settings window on tab; the presenter ignores it until onboarding is done.
    static void openSettingsTab(SettingsPresenting& presenter, SettingsTab tab);
};

} // namespace nulva
