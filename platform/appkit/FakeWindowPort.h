#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/HandlerList.h"
#include "platform/appkit/WindowPort.h"

namespace platform {

// A window whose frame the test sets and reads; origins are kept exactly as given.
class FakeWindowPort final : public WindowPort {
public:
    const void* identity() const override { return this; }
    Rect frame() const override { return currentFrame; }
    void setFrameOrigin(Point origin) override;
    void layoutIfNeeded() override;
    std::optional<ScreenInfo> screen() const override { return onScreen; }
    ObserverToken addDidResizeObserver(Handler handler) override;
    void setFrameAutosaveName(const std::string& name) override { autosaveName = name; }
    bool setFrameUsingName(const std::string& name) override;
    void setContentSize(Size size) override;
    void center() override { ++platformCentres; }
    void makeKeyAndOrderFront() override { ++madeKey; }
    void orderFront() override { ++orderedFront; }

    // The content settles its size: the frame grows and observers hear of it.
    void resize(Size size);

    Rect currentFrame;
    std::optional<ScreenInfo> onScreen;
    // Applied at the next layoutIfNeeded.
    std::optional<Size> pendingLayoutSize;
    std::string autosaveName;
    std::map<std::string, Rect> savedFrames;
    std::vector<Point> origins;
    int platformCentres = 0;
    int madeKey = 0;
    int orderedFront = 0;
    std::size_t resizeObservers() const { return m_resized.size(); }

private:
    HandlerList<> m_resized;
};

} // namespace platform
