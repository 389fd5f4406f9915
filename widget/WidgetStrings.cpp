/*
 * Holds the fixed lists of languages and text keys and passes lookups on to the main bundle.
 * chooseLanguage only returns its choice and leaves the bundle as it is, so the caller has to put
 * the result to use.
 */
#include "widget/WidgetStrings.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Bundle.h"

namespace nulva {

const std::vector<std::string>& WidgetStrings::supportedLanguages()
{
    static const std::vector<std::string> languages = {"en", "tr", "de", "es", "fr", "ja"};
    return languages;
}

const std::vector<std::string>& WidgetStrings::keys()
{
    static const std::vector<std::string> all = {
        "widget.description",        "widget.display_name",    "widget.empty.title",
        "widget.placeholder.band",   "widget.placeholder.headline", "widget.placeholder.load",
        "widget.placeholder.today",  "widget.stale.title",
    };
    return all;
}

std::string WidgetStrings::localized(const std::string& key)
{
    return platform::Bundle::main().localizedString(key);
}

std::string WidgetStrings::language()
{
    return platform::Bundle::main().language();
}

std::string WidgetStrings::chooseLanguage(const std::vector<std::string>& preferred)
{
    const auto& supported = supportedLanguages();
    for (const std::string& tag : preferred) {
        std::string primary;
        for (char c : tag) {
            // "de-DE" is cut to "de" and taken; "pt_BR.UTF-8" gives "pt", which has no table, so
            // the next tag is tried.
            if (c == '-' || c == '_' || c == '.' || c == '@')
                break;
            // std::tolower is undefined for negative values, which a plain char may hold.
            primary += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (std::find(supported.begin(), supported.end(), primary) != supported.end())
            return primary;
    }
    return "en";
}

} // namespace nulva
