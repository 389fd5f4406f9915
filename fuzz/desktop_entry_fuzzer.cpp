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

    // Whatever the bytes, an argument written into an Exec line reads back unchanged.
    const std::string argument(text.substr(0, 256));
    const auto split = DesktopEntry::splitExec(DesktopEntry::quoteExecArgument(argument) + " --launched-at-login");
    if (!split || split->size() != 2 || (*split)[0] != argument || (*split)[1] != "--launched-at-login")
        std::abort();
    return 0;
}
