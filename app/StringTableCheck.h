#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nulva {

// The placeholders of a localised format, in a comparable form: one letter per argument
// ('s' text, 'i' integer, 'f' floating point), positional ones at their position, "%%"
// not counted. "%1$@ has %2$lld" and "%@ has %lld" read the same.
std::string placeholderSignature(const std::string& format);

struct StringTableVerdict {
    bool readable = false;
    // Keys whose text takes other arguments than the key itself names.
    std::vector<std::string> mismatched;
    bool usable() const { return readable && mismatched.empty(); }
};

// Reads one string table (a flat JSON object of key → text) and compares each text's
// placeholders with its key's.
StringTableVerdict checkStringTable(const std::filesystem::path& file);

} // namespace nulva
