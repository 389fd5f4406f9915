/*
 * Derives the locale identifier from the first non-empty environment setting, cutting and
 * normalising its text.
 */
#include "services/CurrentLocale.h"

#include "platform/foundation/ProcessInfo.h"

namespace ravozozerir {

std::string localeIdentifier(std::string_view setting)
{
    // Without a '.' or '@' cut is npos and substr keeps the whole setting.
    const auto cut = setting.find_first_of(".@");
    std::string identifier(setting.substr(0, cut));
    for (char& c : identifier) {
        if (c == '-')
            c = '_';
    }
    if (identifier.empty() || identifier == "C" || identifier == "POSIX")
        return "en_US_POSIX";
    return identifier;
}

std::string currentLocaleIdentifier()
{
    // The order is the precedence; an empty variable counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = platform::ProcessInfo::environment(name); value && !value->empty())
            return localeIdentifier(*value);
    }
    return localeIdentifier({});
}

} // namespace ravozozerir
