/*
 * Turns a stored choice or the user's language list into one interface language code, and switches
 * the main bundle to a code's string table. storedUILanguage() reads the choice and normalises it
 * against preferredLanguages(), which asks the installed provider or, without one, the
 * environment. applyUILanguageOverride() takes a code and puts its table in force only after
 * checkStringTable() accepts it. A mutex guards the provider but not the override state, so calls
 * that apply a language must not overlap.
 */
#include "app/UILanguage.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "app/AppLog.h"
#include "app/StringTableCheck.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "ui/style/CurrentUILanguage.h"

namespace nulva {

namespace {

constexpr std::array<UILanguage, 7> languages = {
    UILanguage::system, UILanguage::en, UILanguage::tr, UILanguage::de,
    UILanguage::es,     UILanguage::fr, UILanguage::ja,
};

// The function-local statics here and in provider() are built on first use, so a call during
// static initialisation finds them ready.
std::mutex& providerMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<std::vector<std::string>()>& provider()
{
    static std::function<std::vector<std::string>()> installed;
    return installed;
}

void appendList(std::vector<std::string>& list, const char* value, char separator)
{
    if (!value)
        return;
    std::string text = value;
    std::size_t begin = 0;
    // end is clipped to the text's length, so the last entry moves begin one past it and ends the
    // loop: "de:en" gives "de", then "en".
    while (begin <= text.size()) {
        const std::size_t end = std::min(text.find(separator, begin), text.size());
        std::string entry = text.substr(begin, end - begin);
        // "pt_BR.UTF-8@euro" → "pt_BR"
        entry = entry.substr(0, entry.find_first_of(".@"));
        if (!entry.empty() && entry != "C" && entry != "POSIX")
            list.push_back(entry);
        begin = end + 1;
    }
}

std::vector<std::string> languagesFromEnvironment()
{
    std::vector<std::string> list;
    appendList(list, std::getenv("LANGUAGE"), ':');
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is set and not empty decides, even when its value is "C" and
        // adds nothing. The '\0' separator cannot occur inside a C string, so the value stays one
        // entry.
        if (value && *value) {
            appendList(list, value, '\0');
            break;
        }
    }
    return list;
}

// Whether the bundle's lookups use an override table, and for which code.
struct OverrideState {
    bool loaded = false;
};

OverrideState& overrideState()
{
    static OverrideState state;
    return state;
}

// Leaves out "system", which has to be resolved to a real code first.
bool isKnownCode(const std::string& value)
{
    const auto language = uiLanguageFromRaw(value);
    return language && *language != UILanguage::system;
}

} // namespace

std::string_view rawValue(UILanguage language)
{
    switch (language) {
    case UILanguage::system:
        return "system";
    case UILanguage::en:
        return "en";
    case UILanguage::tr:
        return "tr";
    case UILanguage::de:
        return "de";
    case UILanguage::es:
        return "es";
    case UILanguage::fr:
        return "fr";
    case UILanguage::ja:
        return "ja";
    }
    return "system";
}

std::optional<UILanguage> uiLanguageFromRaw(std::string_view raw)
{
    for (UILanguage language : languages) {
        if (rawValue(language) == raw)
            return language;
    }
    return std::nullopt;
}

std::span<const UILanguage> allUILanguages()
{
    return languages;
}

std::vector<std::string> preferredLanguages()
{
    std::function<std::vector<std::string>()> current;
    {
        // Only the copy is made under the lock. The provider is called after its release, so it
        // may itself call setPreferredLanguagesProvider() without a deadlock.
        std::lock_guard lock(providerMutex());
        current = provider();
    }
    return current ? current() : languagesFromEnvironment();
}

void setPreferredLanguagesProvider(std::function<std::vector<std::string>()> newProvider)
{
    std::lock_guard lock(providerMutex());
    provider() = std::move(newProvider);
}

std::string normalizeUILanguage(const std::string& value, const std::vector<std::string>& preferred)
{
    if (isKnownCode(value))
        return value;
    // The first match wins: with "pt-BR" and "DE-at", "pt" is unknown and passed over, and "de" is
    // returned.
    for (const std::string& entry : preferred) {
        std::string prefix = entry.substr(0, 2);
        for (char& c : prefix)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Only the two-letter codes can match ("system" itself never does).
        if (isKnownCode(prefix))
            return prefix;
    }
    return "en";
}

std::string normalizeUILanguage(const std::string& value)
{
    return normalizeUILanguage(value, preferredLanguages());
}

std::string storedUILanguage()
{
    return normalizeUILanguage(platform::UserDefaults::standard().string(uiLanguageKey).value_or("system"));
}

void applyUILanguageOverride(const std::string& code)
{
    platform::Bundle& bundle = platform::Bundle::main();
    OverrideState& state = overrideState();
    // The checked table is already in force, so it is not read again. A code whose table was
    // refused goes on past this point and is checked anew.
    if (code == currentUILanguageCode() && state.loaded) {
        bundle.setLanguage(code);
        return;
    }
    // The new code is recorded even if its table fails below; only the bundle's lookups then fall
    // back to "en".
    setCurrentUILanguageCode(code);
    state.loaded = false;

    // A code is a table's file name, never a path.
    const bool plainName = !code.empty() && code.find('/') == std::string::npos && code.front() != '.';
    const auto table = plainName ? bundle.resourcePath("strings/" + code + ".json") : std::nullopt;
    if (table) {
        const StringTableVerdict verdict = checkStringTable(*table);
        if (!verdict.readable) {
            appLogger().error("string table " + code + " unreadable; using the normal lookup");
        } else if (!verdict.mismatched.empty()) {
            for (const std::string& key : verdict.mismatched)
                appLogger().error("string table " + code + " refused: the text of \"" + key
                                  + "\" takes other arguments than its key");
        } else {
            state.loaded = true;
        }
    }
    // Without a usable table the lookups stay on the development language's.
    bundle.setLanguage(state.loaded ? code : "en");
}

} // namespace nulva
