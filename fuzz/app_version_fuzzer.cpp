// Version strings come from the info dictionary and from update feeds. Normalising must
// never crash, must always give three decimal components, and must leave its own output
// unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/AppVersion.h"

namespace {

bool isThreeComponents(const std::string& text)
{
    int dots = 0;
    bool digit = false;
    for (char c : text) {
        if (c == '.') {
            if (!digit)
                return false;
            ++dots;
            digit = false;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            return false;
        }
    }
    return dots == 2 && digit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string normalized = ravozozerir::AppVersion::normalize(text);
    if (!isThreeComponents(normalized))
        std::abort();
    if (ravozozerir::AppVersion::normalize(std::string_view(normalized)) != normalized)
        std::abort();
    return 0;
}
