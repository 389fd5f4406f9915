#include "StatusItemFakes.h"

#include <utility>

#include "platform/foundation/RunLoop.h"

namespace nulva::test {

class FakeStatusItemPort::Anchor final : public platform::AnchorSource {
public:
    std::optional<platform::Rect> anchorFrame() const override { return frame; }
    std::optional<platform::Rect> frame = platform::Rect{1200, 0, 28, 24};
};

FakeStatusItemPort::FakeStatusItemPort(bool button)
    : m_button(button)
    , m_anchor(std::make_shared<Anchor>())
{
}

std::shared_ptr<const platform::AnchorSource> FakeStatusItemPort::anchor() const
{
    return m_anchor;
}

void FakeStatusItemPort::setImage(const platform::Image& image, double scale)
{
    pictures.push_back({image, scale});
}

void FakeStatusItemPort::click(platform::StatusClick click)
{
    if (m_click)
        m_click(click);
}

void FakeStatusItemPort::showHostMenu()
{
    if (m_menuShown)
        m_menuShown();
}

void FakeStatusItemPort::setAnchorFrame(std::optional<platform::Rect> frame)
{
    // Whoever already holds the pointer from anchor() reads the new frame too, since the Anchor is
    // shared.
    m_anchor->frame = frame;
}

void FakePopoverWindowPort::performClose()
{
    calls.push_back("performClose");
    // During the fade shown stays true and the close observers wait for finishFade. A hidden
    // popover has nothing to fade.
    if (fades && shown) {
        fading = true;
        return;
    }
    closeNow();
}

void FakePopoverWindowPort::finishFade()
{
    if (std::exchange(fading, false))
        closeNow();
}

void FakePopoverWindowPort::setBehavior(platform::PopoverBehavior behavior)
{
    currentBehavior = behavior;
    calls.push_back(behavior == platform::PopoverBehavior::transient ? "transient" : "heldOpen");
}

void FakePopoverWindowPort::show(const platform::Rect& anchor)
{
    calls.push_back("show");
    lastAnchor = anchor;
    // Showing again only updates lastAnchor; observers hear just the change from hidden to shown.
    if (shown)
        return;
    shown = true;
    m_didShow.deliver();
}

void FakePopoverWindowPort::close()
{
    calls.push_back("close");
    closeNow();
}

void FakePopoverWindowPort::dropContent()
{
    calls.push_back("dropContent");
    content = false;
    if (onDrop)
        onDrop();
}

void FakePopoverWindowPort::closeNow()
{
    fading = false;
    if (!shown)
        return;
    // Cleared before delivery, so an observer asking isShown gets false.
    shown = false;
    m_didClose.deliver();
}

const platform::Image& CountingHeadRenderer::render(const HeadPose& pose, const StatusHeadLook& look)
{
    renders.push_back({pose, look, platform::RunLoop::main().uptime()});
    m_lastPose = pose;
    // 84 pixels at a renderScale of 3 make 28 points.
    m_image.resize(84, 84);
    m_image.fill(headColour);
    return m_image;
}

const platform::Image& CountingHeadRenderer::recompose(const StatusHeadLook& look)
{
    recomposes.push_back({m_lastPose, look, platform::RunLoop::main().uptime()});
    m_image.resize(84, 84);
    m_image.fill(headColour);
    return m_image;
}

} // namespace nulva::test
