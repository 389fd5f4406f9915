/*
 * Loads the language and appearance choices from the user defaults and keeps a published copy of
 * each. A setter writes the store, updates the published value and then announces or applies the
 * change.
 */
#include "app/AppPreferences.h"

#include <atomic>

#include "app/Appearance.h"
#include "app/UILanguage.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace nulva {

namespace {
std::atomic<AppPreferences*> g_installed{nullptr};
}

AppPreferences::AppPreferences(platform::UserDefaults& defaults)
    : m_defaults(defaults)
    , m_language(defaults.string(uiLanguageKey).value_or("system"))
    , m_appearance(defaults.string(appearanceKey).value_or("auto"))
{
}

AppPreferences& AppPreferences::shared()
{
    if (AppPreferences* installed = g_installed.load())
        return *installed;
    static AppPreferences preferences(platform::UserDefaults::standard());
    return preferences;
}

AppPreferences* AppPreferences::setShared(AppPreferences* preferences)
{
    // Returns the previous pointer so that a caller can put it back; null restores the built-in
    // instance.
    return g_installed.exchange(preferences);
}

void AppPreferences::setLanguage(std::string language)
{
    m_defaults.set(uiLanguageKey, language);
    // Updated before the post, so an observer reading language() sees the new value.
    m_language = std::move(language);
    platform::NotificationCenter::defaultCenter().post(languageChangedNotification);
}

void AppPreferences::setAppearance(std::string appearance)
{
    m_defaults.set(appearanceKey, appearance);
    // Computed before the move below takes the string's contents.
    const int index = appearanceIndex(appearance);
    m_appearance = std::move(appearance);
    applyAppearance(index);
}

} // namespace nulva
