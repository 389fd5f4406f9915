#pragma once

#include <functional>
#include <vector>

#include <QAbstractButton>

#include "pages/SettingsPresenting.h"
#include "ui/theme/AnimatedValue.h"

namespace nulva {

class SettingsRouter;

// One tab of the sidebar: its symbol and title, green and semibold while selected. The
// selected fill and bar are the sidebar's (they travel between rows); a row draws only its
// hover fill, and only while not selected, when it also shows the pointing hand.
class SidebarRow final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int outerPadding = 8;
    static constexpr int innerHorizontal = 12;
    static constexpr int innerVertical = 8;
    static constexpr int symbolWidth = 20;
    static constexpr int spacing = 8;
    static constexpr qreal cornerRadius = 10;

    explicit SidebarRow(SettingsTab tab, QWidget* parent = nullptr);

    SettingsTab tab() const { return m_tab; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovering() const { return m_hovering; }
    // The rounded fill's rectangle.
    QRectF fillRect() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsTab m_tab;
    bool m_selected = false;
    bool m_hovering = false;
    AnimatedValue m_hover;
};

// The tip row at the sidebar's foot, drawn like a selected row; opens the tip page.
class SidebarTipRow final : public QAbstractButton {
    Q_OBJECT

public:
    explicit SidebarTipRow(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The sidebar: a 196-wide column of the six tabs in order and the tip row, on the surface
// colour. A click selects the row's tab in the router; the selection fill springs to it.
class SettingsSidebar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 196;

    explicit SettingsSidebar(SettingsRouter& router, QWidget* parent = nullptr);
    ~SettingsSidebar() override;

    SidebarRow* row(SettingsTab tab) const;
    SidebarTipRow* tipRow() const { return m_tip; }
    // Where the selection fill is drawn now (it moves while it springs).
    QRectF selectionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void select(SettingsTab tab, bool animated);

    std::vector<SidebarRow*> m_rows;
    SidebarTipRow* m_tip;
    QRectF m_from;
    QRectF m_to;
    AnimatedValue m_travel;
};

} // namespace nulva
