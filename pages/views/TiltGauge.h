#pragma once

#include <QWidget>

#include "pages/TiltGaugeModel.h"
#include "ui/theme/AnimatedValue.h"

namespace nulva {

// How far the head has dropped against the threshold: the degrees, a bar with the limit's
// mark, and the limit. The fill eases over 0.15 s. Read by accessibility as one sentence.
class TiltGauge final : public QWidget {
    Q_OBJECT

public:
    explicit TiltGauge(QWidget* parent = nullptr);

    // drop and threshold in degrees.
    void setValues(double drop, double threshold, PostureState state);
    const TiltGaugeModel& model() const { return m_model; }
    // The bar's place, between the two texts.
    QRectF barRect() const;
    // The fill drawn now.
    double drawnFill() const { return m_fill.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int dropWidth() const;
    int limitWidth() const;

    TiltGaugeModel m_model{0, 15, PostureState::upright};
    QString m_dropText;
    QString m_limitText;
    AnimatedValue m_fill;
};

} // namespace nulva
