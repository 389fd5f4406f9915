#pragma once

#include <string>
#include <string_view>

namespace ravozozerir {

// The user's locale identifier in the "en_GB" form, from LC_ALL, LC_MESSAGES or LANG
// (encoding and modifier dropped); "en_US_POSIX" for the C and POSIX locales.
std::string currentLocaleIdentifier();
// The same for a given setting ("de_AT.UTF-8@euro" gives "de_AT").
std::string localeIdentifier(std::string_view setting);

} // namespace ravozozerir
