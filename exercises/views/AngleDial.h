#pragma once

#include <QPixmap>
#include <QWidget>

#include "exercises/AngleDialGeometry.h"
#include "ui/theme/AnimatedValue.h"
#include "ui/theme/KeptPicture.h"

namespace nulva {

// One head angle on a 140-degree arc: a grey track, a green band where the target lies and
// a knob at the current angle that turns green while the target is held. The knob glides to
// a new angle. Laid over the whole stage of the coach head, whose size sets the arc's centre
// and radius; hidden from accessibility.
class AngleDial final : public QWidget {
    Q_OBJECT

public:
    using Axis = AngleDialAxis;

    static constexpr int glideMilliseconds = 80;
    static constexpr double lineWidth = 6;
    static constexpr double knobDiameter = 16;
    static constexpr double knobBorder = 2;

    explicit AngleDial(QWidget* parent = nullptr);

    void setAxis(Axis axis);
    // Degrees, as the session's relative attitude reports them.
    void setCurrent(double degrees);
    void setTarget(double degrees);
    void setHolding(bool holding);

    Axis axis() const { return m_axis; }
    double current() const { return m_current; }
    double target() const { return m_target; }
    bool isHolding() const { return m_holding; }
    // The dial value the knob is drawn at now (it glides).
    double knobValue() const { return m_knob.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the arcs' picture shows.
    struct Arcs {
        QSize pixels;
        qreal ratio = 0;
        Axis axis = Axis::tilt;
        double target = 0;
        QColor track;
        QColor band;

        bool operator==(const Arcs&) const = default;
    };

    Axis m_axis = Axis::tilt;
    double m_current = 0;
    double m_target = 0;
    bool m_holding = false;
    AnimatedValue m_knob;
    KeptPicture<Arcs, QPixmap> m_arcsPicture;
};

} // namespace nulva
