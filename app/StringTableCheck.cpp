/*
 * Checks that each text in a string table takes the same arguments as its key. Key and text are
 * both reduced to a signature, one letter per argument slot, and compared, so reordered positional
 * arguments still match while a changed argument type or count does not.
 */
#include "app/StringTableCheck.h"

#include <map>

#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/JsonDepth.h"

namespace nulva {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char argumentKind(char conversion)
{
    switch (conversion) {
    case '@':
        return 's';
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        return 'i';
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'e':
    case 'E':
        return 'f';
    default:
        return '?';
    }
}

} // namespace

std::string placeholderSignature(const std::string& format)
{
    std::map<std::size_t, char> slots;
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i++] != '%')
            continue;
        if (i < format.size() && format[i] == '%') {
            ++i;
            continue;
        }
        std::optional<std::size_t> position;
        const std::size_t start = i;
        std::size_t number = 0;
        // Digits may be a position or a width: "%2$d" gives slot 1, while "%5d" has no '$' and is
        // scanned again from start as a width. The bound stops after six digits, which keeps
        // number from overflowing.
        while (i < format.size() && isDigit(format[i]) && number < 100000)
            number = number * 10 + std::size_t(format[i++] - '0');
        if (i < format.size() && format[i] == '$' && i > start && number > 0) {
            position = number - 1;
            ++i;
        } else {
            i = start;
        }
        while (i < format.size() && std::string_view("-+ 0#.123456789hlqLjzt").find(format[i]) != std::string_view::npos)
            ++i;
        // A '%' with no conversion after it adds no argument.
        if (i >= format.size())
            break;
        const char conversion = format[i++];
        // Positional arguments leave next alone: "%2$@ %d" fills slot 1 with 's' and slot 0 with
        // 'i', giving "is".
        const std::size_t slot = position ? *position : next++;
        slots[slot] = argumentKind(conversion);
    }
    std::string signature;
    for (const auto& [slot, kind] : slots) {
        // A gap in positional arguments counts as its own kind of difference.
        while (signature.size() < slot)
            signature += '_';
        signature += kind;
    }
    return signature;
}

StringTableVerdict checkStringTable(const std::filesystem::path& file)
{
    StringTableVerdict verdict;
    const platform::ReadResult read = platform::readRegularFile(file, platform::Bundle::maxTableBytes);
    if (!read.ok)
        return verdict;
    const auto root = platform::parseJson(read.bytes);
    if (!root.is_object())
        return verdict;
    // Set only once the root has proved to be an object, so a failed read or another kind of root
    // leaves the verdict unusable.
    verdict.readable = true;
    for (const auto& [key, value] : root.items()) {
        if (value.is_string() && placeholderSignature(key) != placeholderSignature(value.get<std::string>()))
            verdict.mismatched.push_back(key);
    }
    return verdict;
}

} // namespace nulva
