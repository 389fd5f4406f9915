#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/login/DesktopEntry.h"

using platform::DesktopEntry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto entry = DesktopEntry::parse(text)) {
        if (size > DesktopEntry::maxBytes || entry->groups().count("Desktop Entry") != 1)
            std::abort();
        entry->stringValue("Name");
        entry->booleanValue("Hidden");
        if (const auto exec = entry->value("Exec"))
            DesktopEntry::splitExec(*exec);
    }

    // The reading of installed applications takes what strict refuses, never more than its limit.
    if (const auto entry = DesktopEntry::parseLenient(text)) {
        if (size > DesktopEntry::maxLenientBytes || entry->groups().count("Desktop Entry") != 1)
            std::abort();
        if (entry->value("Name") && !entry->stringValue("Name"))
            std::abort(); // unknown escapes are kept, never a failure
        entry->localizedStringValue("Name", "de_DE.UTF-8@euro");
        entry->localizedStringValue("Name", std::string_view(text.data(), std::min<std::size_t>(size, 12)));
        entry->booleanValue("NoDisplay");
    } else if (DesktopEntry::parse(text)) {
        std::abort(); // what strict reads, lenient reads too
    }

    // Whatever the bytes, an argument written into an Exec line reads back unchanged.
    const std::string argument(text.substr(0, 256));
    const auto split = DesktopEntry::splitExec(DesktopEntry::quoteExecArgument(argument) + " --launched-at-login");
    if (!split || split->size() != 2 || (*split)[0] != argument || (*split)[1] != "--launched-at-login")
        std::abort();
    return 0;
}
