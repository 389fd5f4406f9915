/*
 * Resolves the stored quiet-app ids for display and returns edited copies of the list, leaving the
 * saving to the caller.
 */
#include "windows/QuietAppList.h"

#include <algorithm>

#include "posture/InstalledApplicationsIndex.h"

namespace nulva::QuietAppList {

std::vector<QuietApp> shown(const platform::StringList& stored, const InstalledApplicationsIndex& index)
{
    std::vector<QuietApp> apps;
    for (const std::string& id : stored) {
        if (const InstalledApplication* application = index.find(id))
            apps.push_back({id, application->name, application->icon});
    }
    return apps;
}

platform::StringList removing(platform::StringList stored, const std::string& id)
{
    // std::remove only moves the kept ids forward; erase then cuts off the leftover tail.
    stored.erase(std::remove(stored.begin(), stored.end(), id), stored.end());
    return stored;
}

platform::StringList adding(platform::StringList stored, const std::vector<std::string>& chosen)
{
    for (const std::string& id : chosen) {
        // The search covers ids just appended too: stored {a} with chosen {b, a, b} gives {a, b}.
        if (std::find(stored.begin(), stored.end(), id) == stored.end())
            stored.push_back(id);
    }
    return stored;
}

} // namespace nulva::QuietAppList
