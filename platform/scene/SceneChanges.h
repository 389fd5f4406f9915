#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Tells views that something they may show has changed: any node, material, light, camera,
// background or environment. Changes are counted at once; listeners hear of them once per
// turn of the main run loop, however many changes the turn made. Main thread only.
class SceneChanges {
public:
    using Listener = std::function<void()>;

    static std::uint64_t revision();
    static void note();

    // Returns an id for removeListener.
    static std::uint64_t addListener(Listener listener);
    static void removeListener(std::uint64_t id);
};

} // namespace platform
