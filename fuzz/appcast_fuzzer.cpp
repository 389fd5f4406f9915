/*
 * Parses arbitrary bytes as an update feed and aborts if an accepted item lacks a version or
 * carries a link the reader's own check rejects, or if the update chosen is not newer than 1.2.0.
 */
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/update/AppcastReader.h"
#include "services/AppVersion.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto items = AppcastReader::parse(text);
    if (!items)
        return 0;
    for (const UpdateItem& item : *items) {
        if (item.version.empty() || item.displayVersion.empty())
            std::abort();
        if (item.link && !AppcastReader::isSafeLink(*item.link))
            std::abort();
    }
    const auto normalize = [](std::string_view version) { return ravozozerir::AppVersion::normalize(version); };
    const auto newest = AppcastReader::newestNewerThan(*items, "1.2.0", normalize);
    if (newest) {
        // Normalised with the function the search was given; equal numbers also abort, so 1.2.0
        // itself must not be offered.
        const auto numbers = AppcastReader::versionNumbers(normalize(newest->displayVersion));
        if (!numbers || *numbers <= *AppcastReader::versionNumbers("1.2.0"))
            std::abort();
    }
    return 0;
}
