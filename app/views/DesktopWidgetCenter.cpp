/*
 * Passes snapshot removal to the container folder and reload requests to the sender.
 */
#include "app/views/DesktopWidgetCenter.h"

#include <utility>

#include "platform/widgetkit/WidgetContainer.h"

namespace nulva {

DesktopWidgetCenter::DesktopWidgetCenter(std::optional<std::filesystem::path> container)
    : m_container(std::move(container))
{
}

void DesktopWidgetCenter::removeSnapshotFile()
{
    // Without a container there is no snapshot to remove.
    if (m_container)
        platform::WidgetContainer::removeSnapshot(*m_container);
}

void DesktopWidgetCenter::reloadTimelines(const std::string& kind)
{
    m_sender.send(kind);
}

} // namespace nulva
