#pragma once

#include <string>
#include <string_view>

namespace platform {

// text in upper case by the rules of the interface language languageCode ("tr": "i" → "İ"),
// for captions drawn in capitals. Both programs call it with their own interface language.
// Bytes that are not UTF-8 come out as U+FFFD.
std::string upperCasedForUI(std::string_view text, const std::string& languageCode);

} // namespace platform
