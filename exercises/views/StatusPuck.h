#pragma once

#include <utility>

#include <QPixmap>
#include <QWidget>

#include "exercises/PlayerControlValues.h"
#include "platform/foundation/RunLoop.h"
#include "ui/theme/AnimatedValue.h"
#include "ui/theme/KeptPicture.h"

class QPainter;

namespace nulva {

// The round badge on the stage's lower edge that shows the phase at a glance: the countdown
// on the brand gradient (each new number springs in over the last), a hold ring with the
// seconds left, a phase symbol, a check that pops when a step is done. One accessible
// element; its object name is its identifier.
class StatusPuck final : public QWidget {
    Q_OBJECT

public:
    using Phase = ExerciseSession::Phase;

    static constexpr qreal ringInset = 6;
    static constexpr qreal ringWidth = 6;
    static constexpr qreal popScale = 1.12;
    static constexpr double popBackAfter = 0.18;
    static constexpr int arcMilliseconds = 150;
    static constexpr int fillMilliseconds = 200;

    explicit StatusPuck(QWidget* parent = nullptr);
    ~StatusPuck() override;

    // Takes the puck of phase; holdProgress drives the ring's arc. Entering done pops.
    void present(const PlayerControlValues::Puck& puck, Phase phase, double holdProgress);

    const PlayerControlValues::Puck& puck() const { return m_puck; }
    // What is drawn now: the arc's share of the circle, the scale, the gradient's strength.
    double arc() const { return m_arc.value(); }
    double scale() const { return m_scale.value(); }
    double gradient() const { return m_gradient.value(); }
    // How far a new countdown number has come in over the last (0 ... 1).
    double numberChange() const { return m_numberChange.value(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void pop();
    void paintContent(QPainter& painter, const PlayerControlValues::PuckContent& content, const QRectF& disc) const;

    PlayerControlValues::Puck m_puck;
    std::optional<Phase> m_phase;
    AnimatedValue m_arc;
    AnimatedValue m_scale;
    AnimatedValue m_gradient;
    // The countdown number given way to, fading out while the new one springs in.
    PlayerControlValues::PuckContent m_fromNumber;
    AnimatedValue m_numberChange;
    platform::TimerToken m_popBack;
    // The disc and its shadow at rest, for the size in pixels, the scale and the surface and
    // background colours.
    struct DiscKey {
        QSize pixels;
        qreal ratio = 0;
        QColor surface;
        QColor background;
        bool operator==(const DiscKey&) const = default;
    };
    KeptPicture<DiscKey, QPixmap> m_disc;
};

} // namespace nulva
