#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"

namespace nulva::test {

// A fresh folder under the system temp folder, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "nulva-head-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
        EXPECT_FALSE(m_path.empty()) << "no temporary folder";
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Makes a resource folder the main bundle for its lifetime.
class ScopedBundle {
public:
    explicit ScopedBundle(const std::filesystem::path& folder)
        : m_bundle(folder)
        , m_previous(platform::Bundle::setMain(&m_bundle))
    {
    }
    ~ScopedBundle() { platform::Bundle::setMain(m_previous); }
    ScopedBundle(const ScopedBundle&) = delete;
    ScopedBundle& operator=(const ScopedBundle&) = delete;

private:
    platform::Bundle m_bundle;
    platform::Bundle* m_previous;
};

// The resource folder of the build, where the generated model lives.
inline std::filesystem::path buildResources()
{
    return NULVA_TEST_RESOURCES;
}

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
