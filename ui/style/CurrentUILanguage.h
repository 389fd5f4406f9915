#pragma once

#include <string>

namespace nulva {

// The interface-language code last applied by the language override ("en" before the first
// one). Formatters and voices build their locale from it on every use, so a change takes
// effect at the next call.
std::string currentUILanguageCode();
void setCurrentUILanguageCode(const std::string& code);

} // namespace nulva
