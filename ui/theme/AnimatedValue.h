#pragma once

#include <functional>

#include <QEasingCurve>

class QObject;
class QVariantAnimation;

namespace nulva {

// A number that eases towards its target and calls back on each step, for hover, press and
// progress changes. Owned by a widget (the animation is the owner's child).
class AnimatedValue {
public:
    AnimatedValue(QObject* owner, double initial, std::function<void()> changed);
    ~AnimatedValue();

    AnimatedValue(const AnimatedValue&) = delete;
    AnimatedValue& operator=(const AnimatedValue&) = delete;

    double value() const { return m_value; }
    double target() const { return m_target; }

    // Eases from the current value to target in milliseconds (1 ms with Reduce Motion).
    void animateTo(double target, int milliseconds, QEasingCurve::Type curve = QEasingCurve::OutCubic);
    // Jumps to value, stopping a running change.
    void set(double value);

    // The duration a change of normal length takes under the current Reduce Motion setting.
    static int duration(int milliseconds);

private:
    QVariantAnimation* m_animation;
    double m_value;
    double m_target;
    std::function<void()> m_changed;
};

} // namespace nulva
