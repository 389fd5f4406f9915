#pragma once

#include <optional>

#include "platform/appkit/Geometry.h"

namespace platform {

// Where the tray item sits: the frame a popover hangs from. Main thread only.
class AnchorSource {
public:
    virtual ~AnchorSource() = default;
    // nullopt when there is no usable frame now.
    virtual std::optional<Rect> anchorFrame() const = 0;
};

} // namespace platform
