/*
 * Formats into a std::string in up to two passes: a stack buffer first, then a string of the exact
 * size if the text did not fit.
 */
#include "platform/foundation/StringFormat.h"

#include <cstdio>

namespace platform {

std::string strprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = vstrprintf(format, args);
    va_end(args);
    return result;
}

std::string vstrprintf(const char* format, va_list args)
{
    char small[256];
    va_list copy;
    // Formatting uses up a va_list, so each pass takes its own copy of args.
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0)
        return {};
    if (static_cast<std::size_t>(length) < sizeof small)
        return std::string(small, static_cast<std::size_t>(length));

    // One extra byte for the terminator vsnprintf writes, cut off again below.
    std::string result(static_cast<std::size_t>(length) + 1, '\0');
    va_copy(copy, args);
    std::vsnprintf(result.data(), result.size(), format, copy);
    va_end(copy);
    result.resize(static_cast<std::size_t>(length));
    return result;
}

} // namespace platform
