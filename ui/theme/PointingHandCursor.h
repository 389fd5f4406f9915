#pragma once

#include <QObject>

class QWidget;

namespace nulva {

// The pointing hand over a clickable control: the control's own cursor while it is enabled,
// none while disabled. Qt shows a widget's cursor only while the pointer is over it, so
// nothing is pushed or popped and a control that vanishes under the pointer leaves nothing
// behind (no application override cursor is ever set).
class PointingHandCursor final : public QObject {
    Q_OBJECT

public:
    // Follows widget's enabled state from now on (the helper is the widget's child).
    static void attach(QWidget* widget);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PointingHandCursor(QWidget* widget);

    static void apply(QWidget* widget);
};

} // namespace nulva
