#pragma once

#include "platform/appkit/ScreenPort.h"

class QScreen;

namespace platform {

// Qt's screens in its order; the main screen is the primary one, the visible frame the
// available geometry. Logical (device-independent) pixels.
class QtScreenPort final : public ScreenPort {
public:
    std::vector<ScreenInfo> screens() const override;
    std::optional<ScreenInfo> mainScreen() const override;
    Point mouseLocation() const override;

    static ScreenInfo infoOf(const QScreen& screen);
};

} // namespace platform
