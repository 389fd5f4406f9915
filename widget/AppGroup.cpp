/*
 * Picks the app-group identifier from an information dictionary and keeps the running bundle's
 * answer for the life of the process.
 */
#include "widget/AppGroup.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"

namespace nulva {

std::string appGroupIdentifier(const nlohmann::json& info)
{
    if (info.is_object()) {
        const auto it = info.find(appGroupInfoKey);
        // The string check must come first, because get_ref throws on other types.
        if (it != info.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
            return it->get<std::string>();
    }
    return builtInAppGroupIdentifier;
}

const std::string& appGroupIdentifier()
{
    static const std::string identifier = appGroupIdentifier(platform::Bundle::main().infoDictionary());
    return identifier;
}

} // namespace nulva
