#include "platform/appkit/FakeScreenPort.h"

namespace platform {

std::optional<ScreenInfo> FakeScreenPort::mainScreen() const
{
    if (!mainIndex || *mainIndex >= list.size())
        return std::nullopt;
    return list[*mainIndex];
}

} // namespace platform
