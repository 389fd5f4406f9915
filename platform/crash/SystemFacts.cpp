/*
 * Collects descriptive text and memory figures from small system files and from uname and pthread
 * calls. File access goes through readRegularFile with a size cap, and the two parsers, prettyName
 * and kilobyteField, work on text already in memory, so they can be used without the files.
 * Missing or empty facts come back as an absent optional; osVersion instead always returns some
 * text, falling back to more general names. No state is kept between calls.
 */
#include "platform/crash/SystemFacts.h"

#include <pthread.h>
#include <sys/utsname.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Text.h"

namespace platform::SystemFacts {

namespace {

// The explicit length 5 matters: without it the view would stop before the NUL, and trimming would
// leave NULs in place.
constexpr std::string_view spaceOrNul(" \t\n\r\0", 5);

// Each file read here is a few KB at most.
constexpr std::size_t maxSystemFileBytes = 64 * 1024;

// Returns the trimmed text up to the first NUL. A file that can't be read and one holding nothing
// but blanks look the same to the caller.
std::optional<std::string> fileText(const char* path)
{
    ReadResult result = readRegularFile(path, maxSystemFileBytes);
    if (!result.ok)
        return std::nullopt;
    // Device-tree strings end in NUL.
    if (const auto nul = result.bytes.find('\0'); nul != std::string::npos)
        result.bytes.resize(nul);
    std::string text(trimmed(result.bytes, spaceOrNul));
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<std::string> prettyName(const std::string& osRelease)
{
    std::size_t start = 0;
    while (start < osRelease.size()) {
        std::size_t end = osRelease.find('\n', start);
        // A last line without a newline still counts.
        if (end == std::string::npos)
            end = osRelease.size();
        const std::string line = osRelease.substr(start, end - start);
        start = end + 1;
        // rfind with position 0 tests just the start of the line, so a commented or indented entry
        // doesn't match.
        if (line.rfind("PRETTY_NAME=", 0) != 0)
            continue;
        std::string value(trimmed(std::string_view(line).substr(12), spaceOrNul));
        // Removes quotes only as a matching pair; the length test keeps a lone quote character
        // from being taken for both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            const char quote = value.front();
            std::string unquoted;
            for (std::size_t i = 1; i + 1 < value.size(); ++i) {
                // In double quotes a backslash is dropped and the next character kept, so "a\$b"
                // gives a$b. The bound keeps the closing quote from being consumed, and
                // single-quoted text is copied as it stands.
                if (quote == '"' && value[i] == '\\' && i + 2 < value.size())
                    ++i;
                unquoted += value[i];
            }
            value = std::move(unquoted);
        }
        // The first PRETTY_NAME line decides: an empty value ends the search instead of trying
        // later lines.
        if (value.empty())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> kilobyteField(const std::string& text, const std::string& key)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        // The key must start the line and be followed directly by a colon, so asking for VmRSS
        // can't match a longer name that begins with it. The bound is tested before the colon is
        // read.
        if (text.compare(at, key.size(), key) == 0 && at + key.size() < end && text[at + key.size()] == ':') {
            std::size_t i = at + key.size() + 1;
            while (i < end && (text[i] == ' ' || text[i] == '\t'))
                ++i;
            std::uint64_t value = 0;
            bool any = false;
            while (i < end && text[i] >= '0' && text[i] <= '9') {
                if (value > (UINT64_MAX - 9) / 10 / 1024)
                    return std::nullopt;
                value = value * 10 + std::uint64_t(text[i] - '0');
                any = true;
                ++i;
            }
            // A line with the key but no digits is absent, not zero.
            if (!any)
                return std::nullopt;
            // The unit in the text isn't checked; the number is taken as kilobytes. "VmRSS:   123
            // kB" yields 123 * 1024 = 125952.
            return value * 1024;
        }
        at = end + 1;
    }
    return std::nullopt;
}

std::string osVersion()
{
    std::optional<std::string> name;
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        const ReadResult file = readRegularFile(path, maxSystemFileBytes);
        // The assignment is part of the test: a file that is readable but has no usable name also
        // moves the search on to the second path.
        if (file.ok && (name = prettyName(file.bytes)))
            break;
    }
    utsname info{};
    const bool haveUname = ::uname(&info) == 0;
    // Without a name the kernel's own system name is used, and a fixed word if uname failed too.
    std::string text = name.value_or(haveUname ? info.sysname : "Linux");
    if (haveUname)
        text += std::string(", kernel ") + info.release;
    return text;
}

std::optional<std::string> deviceModel()
{
    if (auto product = fileText("/sys/devices/virtual/dmi/id/product_name")) {
        // The version is optional: a product name alone is returned as it is, while a version
        // without a product name is never looked at.
        if (auto version = fileText("/sys/devices/virtual/dmi/id/product_version"))
            return *product + " " + *version;
        return product;
    }
    return fileText("/proc/device-tree/model");
}

std::optional<std::string> osBuild()
{
    utsname info{};
    if (::uname(&info) != 0 || !*info.version)
        return std::nullopt;
    return std::string(info.version);
}

std::optional<std::uint64_t> residentBytes()
{
    const ReadResult status = readRegularFile("/proc/self/status", maxSystemFileBytes);
    if (!status.ok)
        return std::nullopt;
    return kilobyteField(status.bytes, "VmRSS");
}

std::optional<std::uint64_t> freeBytes()
{
    const ReadResult meminfo = readRegularFile("/proc/meminfo", maxSystemFileBytes);
    if (!meminfo.ok)
        return std::nullopt;
    return kilobyteField(meminfo.bytes, "MemFree");
}

std::optional<std::string> currentThreadName()
{
    char name[64] = {};
    if (::pthread_getname_np(::pthread_self(), name, sizeof name) != 0 || !*name)
        return std::nullopt;
    return std::string(name);
}

} // namespace platform::SystemFacts
