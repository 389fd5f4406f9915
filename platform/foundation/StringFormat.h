#pragma once

#include <cstdarg>
#include <string>

namespace platform {

// printf-style formatting into a std::string.
std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vstrprintf(const char* format, va_list args);

} // namespace platform
