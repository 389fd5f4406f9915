#pragma once

#include <filesystem>
#include <numbers>
#include <optional>

#include "exercises/CoachMove.h"
#include "exercises/HeadPose.h"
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

inline double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// A turn of the head to yaw degrees over duration seconds, held for hold.
inline CoachMove yawMove(double yaw, double duration, double hold)
{
    return CoachMove{HeadPose{0, 0, yaw, 0, 0, std::nullopt}, duration, hold};
}

} // namespace nulva::test
