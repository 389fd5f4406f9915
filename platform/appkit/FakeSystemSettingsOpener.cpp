/*
 * Answers from the set of pages a test provides and refuses the rest.
 */
#include "platform/appkit/FakeSystemSettingsOpener.h"

namespace platform {

std::optional<std::vector<std::string>> FakeSystemSettingsOpener::command(SystemSettingsPage page) const
{
    if (!pages.contains(page))
        return std::nullopt;
    return std::vector<std::string>{"/usr/bin/settings", "page"};
}

bool FakeSystemSettingsOpener::open(SystemSettingsPage page)
{
    if (!pages.contains(page))
        return false;
    // Refused pages are not recorded; repeated opens are, in order.
    opened.push_back(page);
    return true;
}

} // namespace platform
