#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

namespace nulva::test {

// A binary glTF taken apart into its document and binary chunk, and put together again.
struct GlbParts {
    nlohmann::json json;
    std::string bin;

    static std::uint32_t readU32(const std::string& bytes, std::size_t at)
    {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }

    static GlbParts split(const std::string& glb)
    {
        GlbParts parts;
        const std::uint32_t jsonLength = readU32(glb, 12);
        parts.json = nlohmann::json::parse(glb.substr(20, jsonLength));
        const std::size_t binAt = 20 + jsonLength;
        if (binAt + 8 <= glb.size())
            parts.bin = glb.substr(binAt + 8, readU32(glb, binAt));
        return parts;
    }

    std::string pack() const { return packRaw(json.dump(), bin); }

    // From the document's text as it stands (which need not be what a JSON writer would write).
    static std::string packRaw(std::string text, const std::string& bin)
    {
        while (text.size() % 4 != 0)
            text.push_back(' ');
        std::string binary = bin;
        while (binary.size() % 4 != 0)
            binary.push_back('\0');
        std::string out;
        auto put = [&out](std::uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); };
        const std::size_t total = 12 + 8 + text.size() + (binary.empty() ? 0 : 8 + binary.size());
        out.append("glTF", 4);
        put(2);
        put(std::uint32_t(total));
        put(std::uint32_t(text.size()));
        put(0x4E4F534A);
        out += text;
        if (!binary.empty()) {
            put(std::uint32_t(binary.size()));
            put(0x004E4942);
            out += binary;
        }
        return out;
    }
};

} // namespace nulva::test
