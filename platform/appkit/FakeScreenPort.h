#pragma once

#include <optional>
#include <vector>

#include "platform/appkit/ScreenPort.h"

namespace platform {

// Screens and a mouse set by the test.
class FakeScreenPort final : public ScreenPort {
public:
    std::vector<ScreenInfo> screens() const override { return list; }
    std::optional<ScreenInfo> mainScreen() const override;
    Point mouseLocation() const override { return mouse; }

    std::vector<ScreenInfo> list;
    // Index into list of the main screen; none when unset.
    std::optional<std::size_t> mainIndex;
    Point mouse;
};

} // namespace platform
