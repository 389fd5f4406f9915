#pragma once

#include <QWidget>

#include "ui/theme/AnimatedValue.h"

namespace nulva {

// The check on the brand gradient over the finished routine's stage. It springs in from 30 %
// when it appears (at once under Reduce Motion). Hidden from accessibility.
class DoneBadge final : public QWidget {
    Q_OBJECT

public:
    static constexpr double hiddenScale = 0.3;
    static constexpr qreal symbolSize = 22;

    explicit DoneBadge(QWidget* parent = nullptr);

    // Back to 30 %, then springs to full size.
    void appear();
    double scale() const { return m_scale.value(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimatedValue m_scale;
};

} // namespace nulva
