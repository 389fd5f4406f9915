/*
 * Keeps the application menu's commands in a constant table and forwards a chosen tab to the
 * settings presenter.
 */
#include "app/AppMenuCommands.h"

#include <array>

namespace nulva {

namespace {
constexpr std::array<AppMenuCommands::Command, 3> menuCommands = {{
    {"menu.about", std::nullopt, SettingsTab::about},
    {"menu.settings", ',', SettingsTab::general},
    {"menu.help", std::nullopt, SettingsTab::about},
}};
} // namespace

std::span<const AppMenuCommands::Command> AppMenuCommands::commands()
{
    // The span views static storage, so callers may keep it.
    return menuCommands;
}

void AppMenuCommands::openSettingsTab(SettingsPresenting& presenter, SettingsTab tab)
{
    presenter.show(tab);
}

} // namespace nulva
