/*
 * Converts UTF-8 to ICU's UTF-16 string and back, since upper case depends on the locale and can
 * change the length of the text.
 */
#include "platform/foundation/TextCase.h"

#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

namespace platform {

std::string upperCasedForUI(std::string_view text, const std::string& languageCode)
{
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    unicode.toUpper(icu::Locale(languageCode.c_str()));
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

} // namespace platform
