#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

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

} // namespace nulva::test
