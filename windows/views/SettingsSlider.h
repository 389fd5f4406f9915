#pragma once

#include <QSlider>

namespace nulva {

// A horizontal slider in the theme: a thin track, the part up to the knob in the accent
// colour, and a round knob. Whole steps of 1 over its range. sliderReleased tells the end of a
// drag.
class SettingsSlider final : public QSlider {
    Q_OBJECT

public:
    static constexpr int trackHeight = 4;
    static constexpr int knobSide = 16;

    explicit SettingsSlider(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The value under x, in the widget's coordinates.
    int valueAt(qreal x) const;

protected:
    // A press anywhere takes the knob there and drags it; the release ends the drag.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace nulva
