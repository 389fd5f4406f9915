#pragma once

#include <functional>
#include <optional>

#include <QPoint>
#include <QRasterWindow>

#include "widget/NulvaWidgetEntry.h"
#include "widget/WidgetFamily.h"
#include "widget/WidgetPalette.h"

namespace nulva {

// The widget on the desktop, standing in for a widget host: a frameless window of the
// family's fixed size, below other windows, on every workspace and out of the task bar;
// rounded and translucent where a compositor runs, square where none does. A drag moves it;
// a click without a drag is handed to onClick.
class WidgetWindow final : public QRasterWindow {
    Q_OBJECT

public:
    static constexpr const char* role = "NulvaWidget";
    static constexpr double cornerRadius = 20;

    WidgetWindow(WidgetFamily family, bool translucent);

    // Before the first show: the desktop's hints, which Qt keeps when it maps the window.
    void prepare();

    void setEntry(NulvaWidgetEntry entry);
    // A repaint, no new entry.
    void setAppearance(WidgetAppearance appearance);
    WidgetAppearance appearance() const { return m_appearance; }
    const std::optional<NulvaWidgetEntry>& entry() const { return m_entry; }

    std::function<void()> onClick;
    // The window's new top-left corner after a drag.
    std::function<void(QPoint)> onMoved;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    WidgetFamily m_family;
    bool m_translucent;
    WidgetAppearance m_appearance = WidgetAppearance::light;
    std::optional<NulvaWidgetEntry> m_entry;
    std::optional<QPoint> m_pressedAt;
    QPoint m_startPosition;
    bool m_dragging = false;
};

} // namespace nulva
