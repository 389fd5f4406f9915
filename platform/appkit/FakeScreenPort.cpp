/*
 * Answers screen queries from the list a test fills in.
 */
#include "platform/appkit/FakeScreenPort.h"

#include <utility>

namespace platform {

std::optional<ScreenInfo> FakeScreenPort::mainScreen() const
{
    // An index past the end, such as 1 with one screen, gives nullopt.
    if (!mainIndex || *mainIndex >= list.size())
        return std::nullopt;
    return list[*mainIndex];
}

ObserverToken FakeScreenPort::addScreensChangedObserver(std::function<void()> handler)
{
    return m_changed.add(std::move(handler));
}

} // namespace platform
