#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nulva {

inline constexpr const char* uiLanguageKey = "nulva.uiLanguage";
inline constexpr const char* languageChangedNotification = "studio.quorvale.Nulva.languageChanged";

// The interface languages the user can choose.
enum class UILanguage {
    system,
    en,
    tr,
    de,
    es,
    fr,
    ja,
};

std::string_view rawValue(UILanguage language);
std::optional<UILanguage> uiLanguageFromRaw(std::string_view raw);
std::span<const UILanguage> allUILanguages();

// The user's preferred languages in order ("pt-BR", "de-DE", ...). The program installs the
// toolkit's list; until then they come from $LANGUAGE, $LC_ALL, $LC_MESSAGES and $LANG.
std::vector<std::string> preferredLanguages();
void setPreferredLanguagesProvider(std::function<std::vector<std::string>()> provider);

// A known code as it is; anything else ("system", "EN", "pt") resolves through the
// preferred languages by their first two letters, lower-cased; "en" when none matches.
std::string normalizeUILanguage(const std::string& value, const std::vector<std::string>& preferred);
std::string normalizeUILanguage(const std::string& value);

// The stored choice ("system" when none), normalised. The stored value is never rewritten.
std::string storedUILanguage();

// Makes every string lookup of the main bundle use the code's table; a code without a
// usable table leaves the normal lookup in force. Applying the code in force again keeps
// the table loaded.
void applyUILanguageOverride(const std::string& code);

} // namespace nulva
