#pragma once

#include <string>

namespace nulva {

inline constexpr const char* widgetKind = "NulvaWidget";

// The widget's side of the shell: the snapshot file in the app-group container and the
// request that the widget reload its timelines.
class WidgetCenter {
public:
    virtual ~WidgetCenter() = default;
    // Silent when there is no file.
    virtual void removeSnapshotFile() = 0;
    virtual void reloadTimelines(const std::string& kind) = 0;
};

} // namespace nulva
