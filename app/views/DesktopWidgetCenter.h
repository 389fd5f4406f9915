#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "nudges/WidgetCenter.h"
#include "platform/widgetkit/qt/WidgetReloadSender.h"

namespace nulva {

// The widget centre on this desktop: the snapshot file in the app-group container, and the
// reload request as a signal on the session bus that the widget program hears. Main thread only.
class DesktopWidgetCenter final : public WidgetCenter {
public:
    // container: none when there is no data folder.
    explicit DesktopWidgetCenter(std::optional<std::filesystem::path> container);

    void removeSnapshotFile() override;
    void reloadTimelines(const std::string& kind) override;

    const std::optional<std::filesystem::path>& container() const { return m_container; }

private:
    std::optional<std::filesystem::path> m_container;
    platform::WidgetReloadSender m_sender;
};

} // namespace nulva
