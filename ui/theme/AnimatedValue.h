#pragma once

#include <functional>

#include <QEasingCurve>

class QObject;
class QVariantAnimation;

namespace nulva {

// A number that eases towards its target and calls back on each step, for hover, press and
// progress changes. Owned by a widget (the animation is the owner's child). With Reduce
// Motion every change takes 1 ms.
class AnimatedValue {
public:
    // A spring settling on its target: response (seconds per undamped swing) and damping
    // fraction, the two numbers every motion of the interface is given in.
    enum class Spring {
        // Cards that come and go, the score ring, range changes: 0.5 s, 0.9.
        gentle,
        // The switch knob, tabs, steps: 0.35 s, 0.85.
        quick,
        // A lively pop, well past its target and back: 0.25 s, 0.45.
        pop,
        // Back from a pop, and things that bounce in: 0.35 s, 0.6.
        popBack,
        // A badge springing in: 0.45 s, 0.6.
        badge,
    };

    static constexpr int hoverMilliseconds = 120;

    AnimatedValue(QObject* owner, double initial, std::function<void()> changed);
    ~AnimatedValue();

    AnimatedValue(const AnimatedValue&) = delete;
    AnimatedValue& operator=(const AnimatedValue&) = delete;

    double value() const { return m_value; }
    double target() const { return m_target; }

    // Eases from the current value to target in milliseconds (1 ms with Reduce Motion).
    void animateTo(double target, int milliseconds, QEasingCurve::Type curve = QEasingCurve::OutCubic);
    // The hover feedback: an ease-out of 0.12 s.
    void hoverTo(double target);
    // Springs to target; it may overshoot a little before it settles.
    void springTo(double target, Spring spring);
    // Jumps to value, stopping a running change.
    void set(double value);

    // The duration a change of normal length takes under the current Reduce Motion setting.
    static int duration(int milliseconds);
    // How long a spring takes to come within 0.1 % of its target, and its curve over that time.
    static int settleMilliseconds(Spring spring);
    static QEasingCurve curve(Spring spring);

private:
    void start(double target, int milliseconds, const QEasingCurve& curve);

    QVariantAnimation* m_animation;
    double m_value;
    double m_target;
    std::function<void()> m_changed;
};

} // namespace nulva
