#pragma once

#include "nudges/WidgetCenter.h"

namespace nulva {

// Until the widget bridge lands nothing writes a snapshot, so there is none to remove and
// no widget to reload.
class WidgetCenterStandIn final : public WidgetCenter {
public:
    void removeSnapshotFile() override {}
    void reloadTimelines(const std::string&) override {}
};

} // namespace nulva
