/*
 * Builds the option lists of the settings dropdowns and finds the title for a stored value.
 * Appearance and language are written out by hand, while the other lists come from casesOf, which
 * walks an enum's cases. Options carry keys or fixed names, and title() turns them into text when
 * asked, also on behalf of faceTitle.
 */
#include "windows/SettingsOptions.h"

#include "platform/foundation/Bundle.h"
#include "posture/BreakLevel.h"
#include "posture/SlouchSoundChoice.h"
#include "posture/SlouchSoundRepeat.h"
#include "posture/StatusItemText.h"

namespace nulva {

namespace {

template<class E>
std::vector<SettingsOption> casesOf(const std::string& prefix)
{
    std::vector<SettingsOption> options;
    for (E value : allCases<E>()) {
        // The raw value is both the option's stored value and the end of its localisation key, so
        // changing one in the enum affects saved settings and translations alike.
        const std::string raw(rawValue(value));
        options.push_back({raw, prefix + raw, std::nullopt});
    }
    return options;
}

} // namespace

std::string SettingsOption::title() const
{
    // A fixed title wins, so the empty titleKey of the language names is never looked up.
    return fixedTitle ? *fixedTitle : platform::Bundle::main().localizedString(titleKey);
}

std::vector<SettingsOption> appearanceOptions()
{
    return {
        {"auto", "settings.appearance.auto", std::nullopt},
        {"light", "settings.appearance.light", std::nullopt},
        {"dark", "settings.appearance.dark", std::nullopt},
    };
}

std::vector<SettingsOption> languageOptions()
{
    return {
        {"system", "settings.language.system", std::nullopt},
        {"en", "", "English"},
        {"tr", "", "Türkçe"},
        {"de", "", "Deutsch"},
        {"es", "", "Español"},
        {"fr", "", "Français"},
        {"ja", "", "日本語"},
    };
}

std::vector<SettingsOption> statusTextOptions()
{
    return casesOf<StatusItemText>("statusText.");
}

std::vector<SettingsOption> breakLevelOptions()
{
    return casesOf<BreakLevel>("breakLevel.");
}

std::vector<SettingsOption> soundChoiceOptions()
{
    return casesOf<SlouchSoundChoice>("soundChoice.");
}

std::vector<SettingsOption> soundRepeatOptions()
{
    return casesOf<SlouchSoundRepeat>("soundRepeat.");
}

std::string faceTitle(const std::vector<SettingsOption>& options, const std::string& value)
{
    for (const SettingsOption& option : options) {
        // The comparison is exact, case included, and the first match wins.
        if (option.value == value)
            return option.title();
    }
    return {};
}

} // namespace nulva
