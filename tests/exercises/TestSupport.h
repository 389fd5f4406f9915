#pragma once

#include <filesystem>

#include "platform/foundation/Bundle.h"
#include "tests/support/TempFolder.h"

namespace nulva::test {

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
