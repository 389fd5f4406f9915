#pragma once

#include <QCheckBox>

#include "ui/theme/AnimatedValue.h"

namespace nulva {

// An on/off switch, 34 × 20: a capsule track (green when on; track-coloured with a border
// when off) and a 16-pixel knob that springs from end to end. Half transparent (45 %) when
// disabled. A check box underneath, so keyboard (Space) and assistive technologies treat it
// as one.
class NulvaSwitch final : public QCheckBox {
    Q_OBJECT

public:
    static constexpr int trackWidth = 34;
    static constexpr int trackHeight = 20;
    static constexpr int knobInset = 2;
    static constexpr double disabledOpacity = 0.45;

    explicit NulvaSwitch(QWidget* parent = nullptr);

    // Where the knob is now: 0 at the leading end, 1 at the trailing end (it may overshoot
    // a little while it springs).
    double knobPosition() const { return m_knob.value(); }
    QRectF knobRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    AnimatedValue m_knob;
};

} // namespace nulva
