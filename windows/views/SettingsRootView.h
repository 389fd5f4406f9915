#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "pages/SettingsPresenting.h"

class QStackedWidget;

namespace nulva {

class SettingsRouter;
class SettingsSidebar;

// The settings window's content: the sidebar, a one-pixel hairline, and the detail area
// showing the pane of the router's tab. Only that pane exists: a tab change builds the new
// one and lets the old one go (which ends what it did while shown).
class SettingsRootView final : public QWidget {
    Q_OBJECT

public:
    using PaneMaker = std::function<QWidget*(SettingsTab tab)>;

    SettingsRootView(SettingsRouter& router, PaneMaker makePane, QWidget* parent = nullptr);
    ~SettingsRootView() override;

    SettingsSidebar* sidebar() const { return m_sidebar; }
    QStackedWidget* detail() const { return m_detail; }
    QWidget* currentPane() const { return m_pane; }
    SettingsTab currentTab() const { return m_tab; }

private:
    void show(SettingsTab tab);

    PaneMaker m_makePane;
    SettingsSidebar* m_sidebar;
    QStackedWidget* m_detail;
    QPointer<QWidget> m_pane;
    SettingsTab m_tab = SettingsTab::general;
};

} // namespace nulva
