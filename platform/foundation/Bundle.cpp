/*
 * Fills localised format strings and serves a resource folder's info dictionary, string tables and
 * file paths. The formatter parses each directive itself and hands printf a rebuilt, bounded one,
 * so text from a string table is not used as a printf format. The info dictionary is read at
 * construction, a string table at its first lookup. Those lookups are const yet fill a cache
 * without a lock, so threads that share a bundle must take turns.
 */
#include "platform/foundation/Bundle.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BundleLanguage.h"
#include "platform/foundation/JsonDepth.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"

namespace platform {

namespace {

const Logger& logger()
{
    static const Logger logger("studio.quorvale.Nulva", "app");
    return logger;
}

// The error_code overload gives false instead of throwing, so a folder that cannot be reached just
// counts as absent.
bool isDirectory(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// Caps keep a hostile width or precision from producing megabytes of padding.
constexpr int maxWidth = 64;
constexpr int maxPrecision = 32;

// -1 marks a width or precision the format did not give, which is not the same as 0: "%.0f" prints
// no decimals, "%f" prints six.
struct Directive {
    std::string flags;
    int width = -1;
    int precision = -1;
    char conversion = 0;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads a run of digits, saturating instead of overflowing.
long readNumber(const std::string& text, std::size_t& i)
{
    long value = 0;
    while (i < text.size() && isDigit(text[i])) {
        // Clamped at each step, so value * 10 plus a digit stays at or below 10000009, which fits
        // any long. The remaining digits are still consumed, so parsing goes on after the number.
        value = std::min(value * 10 + (text[i] - '0'), 1000000L);
        ++i;
    }
    return value;
}

// The type of value must fit length and conversion, because printf reads its argument by the
// format alone: render passes a long long kind with "ll" and a double with "".
std::string printfNumber(const Directive& directive, const char* length, char conversion, auto value)
{
    std::string flags = directive.flags;
    // '#' is undefined for decimal integers.
    if (conversion == 'd' || conversion == 'i' || conversion == 'u')
        flags.erase(std::remove(flags.begin(), flags.end(), '#'), flags.end());
    std::string format = "%" + flags;
    if (directive.width >= 0)
        format += std::to_string(directive.width);
    if (directive.precision >= 0)
        format += "." + std::to_string(directive.precision);
    format += length;
    format += conversion;

    char buffer[512];
    // snprintf returns the full length even when the buffer cuts the text, which is what the
    // second attempt is sized by. With the caps, 1e308 at precision 32 takes 309 + 1 + 32 = 342
    // characters and fits at once.
    const int count = std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    if (count < 0)
        return {};
    const auto size = static_cast<std::size_t>(count);
    if (size < sizeof buffer)
        return std::string(buffer, size);
    std::string result(size + 1, '\0');
    std::snprintf(result.data(), result.size(), format.c_str(), value);
    result.resize(size);
    return result;
}

// The process locale may use a decimal comma; formats always use a point.
std::string withDecimalPoint(std::string text)
{
    const char* point = std::localeconv()->decimal_point;
    if (!point || std::string_view(point) == "." || !*point)
        return text;
    const std::string localPoint = point;
    // One replacement is enough: a number has a single decimal mark, and the grouping flag is not
    // among those the parser accepts.
    if (auto at = text.find(localPoint); at != std::string::npos)
        text.replace(at, localPoint.size(), ".");
    return text;
}

// The argument's type must match the conversion; nothing is converted, so a double given to "%d"
// yields empty text. "%@" ignores flags, width and precision. Integers print at their full 64
// bits, since the format's own length modifiers were skipped and "ll" is put in their place.
std::string render(const Directive& directive, const FormatArg* arg)
{
    if (!arg)
        return {};
    switch (directive.conversion) {
    case '@':
        if (const auto* text = std::get_if<std::string>(arg))
            return *text;
        return {};
    case 'd':
    case 'i':
        if (const auto* n = std::get_if<std::int64_t>(arg))
            return printfNumber(directive, "ll", directive.conversion, static_cast<long long>(*n));
        return {};
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        // A negative argument wraps to its 64-bit pattern: -1 with "%x" prints sixteen f's.
        if (const auto* n = std::get_if<std::int64_t>(arg))
            return printfNumber(directive, "ll", directive.conversion, static_cast<unsigned long long>(*n));
        return {};
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'e':
    case 'E':
        if (const auto* d = std::get_if<double>(arg))
            return withDecimalPoint(printfNumber(directive, "", directive.conversion, *d));
        return {};
    default:
        return {};
    }
}

} // namespace

std::string formatLocalized(const std::string& format, const std::vector<FormatArg>& args)
{
    std::string out;
    std::size_t next = 0; // the next sequential argument
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }

        std::optional<long> position;
        // Digits here are a position only if '$' follows. "%2$@" gives position 2, while "%05d"
        // goes back to this point and is read again as flag '0' and width 5.
        const std::size_t afterPercent = i;
        if (i < format.size() && isDigit(format[i])) {
            const long number = readNumber(format, i);
            if (i < format.size() && format[i] == '$') {
                position = number;
                ++i;
            } else {
                i = afterPercent;
            }
        }

        Directive directive;
        // Repeated flags are dropped, which keeps the rebuilt format short however many the text
        // holds.
        while (i < format.size() && std::string_view("-+ 0#").find(format[i]) != std::string_view::npos) {
            if (directive.flags.find(format[i]) == std::string::npos)
                directive.flags += format[i];
            ++i;
        }
        if (i < format.size() && isDigit(format[i]))
            directive.width = static_cast<int>(std::min<long>(readNumber(format, i), maxWidth));
        if (i < format.size() && format[i] == '.') {
            ++i;
            // A point without digits means precision 0, as in printf, because readNumber then
            // returns 0.
            directive.precision = static_cast<int>(std::min<long>(readNumber(format, i), maxPrecision));
        }
        while (i < format.size() && std::string_view("hlqLjzt").find(format[i]) != std::string_view::npos)
            ++i;
        if (i >= format.size())
            break; // a directive cut off at the end renders nothing
        directive.conversion = format[i++];
        if (!isLetter(directive.conversion) && directive.conversion != '@')
            continue; // not a directive at all ("%*d", "%!"): dropped

        const FormatArg* arg = nullptr;
        if (position) {
            if (*position >= 1 && static_cast<std::size_t>(*position) <= args.size())
                arg = &args[static_cast<std::size_t>(*position) - 1];
        } else {
            if (next < args.size())
                arg = &args[next];
            // Moves on even when the argument is missing or of the wrong type, so one mismatch
            // does not shift the later ones. Positional directives leave it alone: in "%2$@ %@"
            // the second directive takes the first argument.
            ++next;
        }
        // The rendered text is not scanned again, so an argument that contains "%d" comes out
        // unchanged.
        out += render(directive, arg);
    }
    return out;
}

Bundle::Bundle(std::filesystem::path resourceDir)
    : m_dir(std::move(resourceDir))
{
    const ReadResult read = readRegularFile(m_dir / "Info.json", maxTableBytes);
    if (!read.ok) {
        // A folder without Info.json is a normal case and leaves m_info null without a log entry.
        if (!read.notFound)
            logger().error("info dictionary unreadable: " + quotedForLog((m_dir / "Info.json").string()) + ": "
                           + read.error);
        return;
    }
    m_info = parseJson(read.bytes);
    if (m_info.is_discarded()) {
        logger().error("info dictionary unreadable: " + quotedForLog((m_dir / "Info.json").string()));
        // Callers of infoDictionary are told to expect null on failure, so the discarded value
        // must not stay.
        m_info = nullptr;
    }
}

namespace {

// Returns the pointer by reference so that setMain can swap it. The bundle is not owned: whoever
// installs one keeps it alive until it is replaced.
Bundle*& installedMain()
{
    static Bundle* bundle = nullptr;
    return bundle;
}

} // namespace

// An installed bundle takes precedence. The located one is built when first needed and then kept,
// so its folder does not follow a later change of NULVA_RESOURCES.
Bundle& Bundle::main()
{
    if (Bundle* installed = installedMain())
        return *installed;
    static std::unique_ptr<Bundle> located;
    if (!located)
        located = std::make_unique<Bundle>(locateResourceDir("nulva"));
    return *located;
}

// Returns the bundle installed before, or null, so that a caller can put it back afterwards.
Bundle* Bundle::setMain(Bundle* bundle)
{
    return std::exchange(installedMain(), bundle);
}

std::filesystem::path Bundle::locateResourceDir(const std::string& name)
{
    // Taken as given, without a check that the folder exists.
    if (const char* env = std::getenv("NULVA_RESOURCES"); env && *env)
        return env;

    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::path("/usr/share") / name;
    const auto exeDir = exe.parent_path();

    // For a program in /opt/app/bin this normalises to /opt/app/share/<name>. It is also the
    // answer when no candidate exists, so the result may name a missing folder.
    const std::filesystem::path installed = (exeDir / ".." / "share" / name).lexically_normal();
    for (const auto& candidate : {exeDir / "share" / name, installed}) {
        if (isDirectory(candidate))
            return candidate;
    }
    // Test and tool programs sit deeper in the build tree than the resource folder.
    for (auto dir = exeDir; dir.has_relative_path(); dir = dir.parent_path()) {
        // The nearest ancestor wins. The root has no relative path, so the loop ends before
        // testing it.
        if (isDirectory(dir / "share" / name))
            return dir / "share" / name;
    }
    return installed;
}

std::optional<std::filesystem::path> Bundle::resourcePath(const std::string& name) const
{
    if (name.empty())
        return std::nullopt;
    const auto path = m_dir / name;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    return path;
}

std::optional<std::string> Bundle::infoString(const std::string& key) const
{
    if (!m_info.is_object())
        return std::nullopt;
    const auto it = m_info.find(key);
    if (it == m_info.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::vector<std::string> Bundle::localizations() const
{
    std::vector<std::string> languages;
    std::error_code error;
    // A missing strings folder gives an empty list; an error midway ends the walk with the
    // languages found so far.
    for (std::filesystem::directory_iterator it(m_dir / "strings", error), end; !error && it != end;
         it.increment(error)) {
        const auto& path = it->path();
        if (path.extension() == ".json")
            languages.push_back(path.stem().string());
    }
    std::sort(languages.begin(), languages.end());
    return languages;
}

void Bundle::setLanguage(const std::string& language)
{
    if (language == m_language)
        return;
    // Set before posting, so an observer that looks its texts up again already gets the new
    // language. No table need exist for it: lookups then fall back to English.
    m_language = language;
    NotificationCenter::defaultCenter().post(bundleLanguageChangedNotification);
}

std::string Bundle::localizedString(const std::string& key) const
{
    return localizedString(key, m_language);
}

std::string Bundle::localizedString(const std::string& key, const std::string& language) const
{
    for (const std::string& candidate : {language, std::string("en")}) {
        if (const auto* strings = table(candidate)) {
            if (auto it = strings->find(key); it != strings->end())
                return it->second;
        }
    }
    return key;
}

std::string Bundle::localizedFormat(const std::string& key, const std::vector<FormatArg>& args) const
{
    return formatLocalized(localizedString(key), args);
}

// Never returns null. The pointer stays valid while other languages load, since a map's entries do
// not move and none is removed.
const std::map<std::string, std::string>* Bundle::table(const std::string& language) const
{
    if (auto it = m_tables.find(language); it != m_tables.end())
        return &it->second;

    // Inserted before loading, so each early return leaves an empty table in the cache: a failed
    // read is logged once and not tried again.
    auto& strings = m_tables[language];
    // A language is a file name in strings/, never a path.
    if (language.empty() || language.find('/') != std::string::npos || language.front() == '.')
        return &strings;

    const auto path = m_dir / "strings" / (language + ".json");
    const ReadResult read = readRegularFile(path, maxTableBytes);
    if (!read.ok) {
        if (!read.notFound)
            logger().error("string table unreadable: " + quotedForLog(path.string()) + ": " + read.error);
        return &strings;
    }
    const auto root = parseJson(read.bytes);
    if (!root.is_object()) {
        logger().error("string table unreadable: " + quotedForLog(path.string()));
        return &strings;
    }
    for (const auto& [key, value] : root.items()) {
        // Values of other types are skipped, so their keys count as missing and fall back like any
        // other.
        if (value.is_string())
            strings.emplace(key, value.get<std::string>());
    }
    return &strings;
}

} // namespace platform
