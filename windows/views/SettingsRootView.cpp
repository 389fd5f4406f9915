/*
 * Puts a sidebar, a hairline and a detail area side by side, and swaps the pane in the detail area
 * when the router's selected tab changes. The sidebar is given the same router, so a choice made
 * there arrives here through the router and not directly.
 */
#include "windows/views/SettingsRootView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>

#include "ui/theme/Theme.h"
#include "windows/SettingsRouter.h"
#include "windows/views/Bindings.h"
#include "windows/views/SettingsSidebar.h"

namespace nulva {

namespace {

// A plain area in one theme colour.
class Fill final : public QWidget {
public:
    Fill(ThemeColor role, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_role(role)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::color(m_role, this));
    }

private:
    ThemeColor m_role;
};

} // namespace

SettingsRootView::SettingsRootView(SettingsRouter& router, PaneMaker makePane, QWidget* parent)
    : QWidget(parent)
    , m_makePane(std::move(makePane))
    , m_sidebar(new SettingsSidebar(router, this))
    , m_detail(new QStackedWidget)
{
    setObjectName(QStringLiteral("settings.root"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    auto* hairline = new Fill(ThemeColor::hairline);
    hairline->setObjectName(QStringLiteral("settings.hairline"));
    hairline->setFixedWidth(1);
    row->addWidget(hairline);

    auto* detailArea = new Fill(ThemeColor::background);
    detailArea->setObjectName(QStringLiteral("settings.detail"));
    auto* detailLayout = new QVBoxLayout(detailArea);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->addWidget(m_detail);
    row->addWidget(detailArea, 1);

    follow(this, router.selectedTab(), [this](SettingsTab tab) { show(tab); });
}

SettingsRootView::~SettingsRootView() = default;

void SettingsRootView::show(SettingsTab tab)
{
    // The test of m_pane lets the first call through even when the tab equals m_tab's starting
    // value, general. Being a QPointer, it also reads null if the pane was deleted elsewhere, and
    // the pane is then built again.
    if (m_pane && tab == m_tab)
        return;
    m_tab = tab;
    QWidget* old = m_pane;
    m_pane = m_makePane ? m_makePane(tab) : nullptr;
    if (m_pane) {
        m_detail->addWidget(m_pane);
        m_detail->setCurrentWidget(m_pane);
    }
    // The old pane goes only after the new one is current, so the stack does not turn empty in
    // between. Taking it out of the stack does not destroy it, hence the delete. Without a new
    // pane the detail area is left empty.
    if (old) {
        m_detail->removeWidget(old);
        delete old;
    }
}

} // namespace nulva
