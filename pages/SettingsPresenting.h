#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nulva {

// The panes of the settings window, in the sidebar's order.
enum class SettingsTab {
    general,
    posture,
    veil,
    exercises,
    permissions,
    about,
};

inline constexpr std::array<SettingsTab, 6> allSettingsTabs = {
    SettingsTab::general, SettingsTab::posture, SettingsTab::veil,
    SettingsTab::exercises, SettingsTab::permissions, SettingsTab::about,
};

// "general" … "about".
constexpr std::string_view rawValue(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: return "general";
    case SettingsTab::posture: return "posture";
    case SettingsTab::veil: return "veil";
    case SettingsTab::exercises: return "exercises";
    case SettingsTab::permissions: return "permissions";
    case SettingsTab::about: return "about";
    }
    return "general";
}

// Exactly one of the six raw values, case-sensitive; anything else is no tab.
constexpr std::optional<SettingsTab> settingsTabFromRaw(std::string_view raw)
{
    for (SettingsTab tab : allSettingsTabs) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

// The key of the tab's title: "settings.tab." + its raw value.
inline std::string titleKey(SettingsTab tab)
{
    return "settings.tab." + std::string(rawValue(tab));
}

// The settings window presenter as the shell uses it.
class SettingsPresenting {
public:
    virtual ~SettingsPresenting() = default;
    virtual bool hasWindow() const = 0;
    virtual void closeWindow() = 0;
    // Does nothing until onboarding is completed.
    virtual void show(SettingsTab tab) = 0;
};

} // namespace nulva
