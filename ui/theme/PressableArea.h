#pragma once

#include <QAbstractButton>

#include "ui/theme/AnimatedValue.h"

class QVBoxLayout;

namespace nulva {

// A large tappable area (a card, a tile) that keeps its content's own look and only answers
// a press: the whole area, content included, shrinks to 98.5 % about its centre, eased.
class PressableArea final : public QAbstractButton {
    Q_OBJECT

public:
    explicit PressableArea(QWidget* parent = nullptr);

    // The content goes here.
    QVBoxLayout* contentLayout() const { return m_layout; }
    // The scale drawn now (1 at rest).
    double scale() const { return m_scale.value(); }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pressChanged();

    QVBoxLayout* m_layout;
    AnimatedValue m_scale;
};

} // namespace nulva
