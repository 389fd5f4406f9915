/*
 * Acts out a window in memory: moves, restores and resizes change currentFrame at once, but only
 * resizes reach the observers.
 */
#include "platform/appkit/FakeWindowPort.h"

namespace platform {

void FakeWindowPort::setFrameOrigin(Point origin)
{
    origins.push_back(origin);
    currentFrame.x = origin.x;
    currentFrame.y = origin.y;
}

void FakeWindowPort::layoutIfNeeded()
{
    if (pendingLayoutSize) {
        const Size size = *pendingLayoutSize;
        // Cleared before resize(), so an observer that calls layoutIfNeeded() again does not apply
        // the same size twice.
        pendingLayoutSize.reset();
        resize(size);
    }
}

ObserverToken FakeWindowPort::addDidResizeObserver(Handler handler)
{
    return m_resized.add(std::move(handler));
}

bool FakeWindowPort::setFrameUsingName(const std::string& name)
{
    const auto it = savedFrames.find(name);
    if (it == savedFrames.end())
        return false;
    currentFrame = it->second;
    return true;
}

void FakeWindowPort::setContentSize(Size size)
{
    resize(size);
}

void FakeWindowPort::resize(Size size)
{
    currentFrame.width = size.width;
    currentFrame.height = size.height;
    // Delivered even when the new size equals the old.
    m_resized.deliver();
}

} // namespace platform
