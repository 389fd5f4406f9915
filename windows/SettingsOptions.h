#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nulva {

// One option of a settings dropdown: the value it stores and its title, a localisation key
// or, for the language names, a fixed text shown the same in every interface language.
struct SettingsOption {
    std::string value;
    std::string titleKey;
    std::optional<std::string> fixedTitle;

    // Looked up when asked, so that a rebuild in another language shows the new texts.
    std::string title() const;
    bool operator==(const SettingsOption&) const = default;
};

// "auto", "light", "dark".
std::vector<SettingsOption> appearanceOptions();
// "system", then the six interface languages by their own names.
std::vector<SettingsOption> languageOptions();
// The status item's text: none, angle, score ("statusText." + raw value).
std::vector<SettingsOption> statusTextOptions();
// early, normal, late ("breakLevel." + raw value).
std::vector<SettingsOption> breakLevelOptions();
// voice, nulvaTone ("soundChoice." + raw value).
std::vector<SettingsOption> soundChoiceOptions();
// once, everyMinute ("soundRepeat." + raw value).
std::vector<SettingsOption> soundRepeatOptions();

// The title the dropdown's face shows for a stored value: empty when no option has it (an
// unknown value stays stored as it is).
std::string faceTitle(const std::vector<SettingsOption>& options, const std::string& value);

} // namespace nulva
