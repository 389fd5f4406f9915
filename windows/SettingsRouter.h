#pragma once

#include "platform/combine/Combine.h"
#include "pages/SettingsPresenting.h"

namespace nulva {

// The settings window's selected tab, shared by the presenter (which opens the window at a
// tab) and the sidebar (which changes it). Outlives the window. Main thread only.
class SettingsRouter {
public:
    const platform::Published<SettingsTab>& selectedTab() const { return m_selectedTab; }
    // Publishes every selection, the tab already selected too.
    void select(SettingsTab tab);

private:
    platform::Published<SettingsTab> m_selectedTab{SettingsTab::general};
};

} // namespace nulva
