/*
 * Runs a number towards its target on a QVariantAnimation and reports each new value through the
 * callback. animateTo, hoverTo and springTo all go through start, which sets the target and
 * restarts the animation; its valueChanged handler then feeds m_value and its finished handler
 * lands on m_target. Springs are ordinary easing curves: the time a spring needs to settle becomes
 * the duration, and its step response over that time becomes the curve.
 */
#include "ui/theme/AnimatedValue.h"

#include <cmath>

#include <QVariantAnimation>

#include "ui/style/AccessibilityOptions.h"

namespace nulva {

namespace {

struct SpringShape {
    double response;
    double damping;
};

constexpr SpringShape shape(AnimatedValue::Spring spring)
{
    switch (spring) {
    case AnimatedValue::Spring::gentle:
        return {0.5, 0.9};
    case AnimatedValue::Spring::quick:
        return {0.35, 0.85};
    case AnimatedValue::Spring::pop:
        return {0.25, 0.45};
    case AnimatedValue::Spring::popBack:
        return {0.35, 0.6};
    case AnimatedValue::Spring::badge:
        return {0.45, 0.6};
    }
    return {0.5, 0.9};
}

// The envelope e^(-ζωt) falls to 0.1 % after ln(1000) / (ζω).
double settleSeconds(SpringShape spring)
{
    // For gentle, ω is 2π / 0.5 = 12.57 and ζω is 11.31, so it settles after 6.908 / 11.31 = 0.611
    // s.
    const double omega = 2 * M_PI / spring.response;
    return std::log(1000.0) / (spring.damping * omega);
}

// The step response of an underdamped spring at progress (0 ... 1 of its settle time).
double springProgress(SpringShape spring, double progress)
{
    // The formula still has up to about 0.1 % to go here; an exact 1 ends the curve on the target.
    if (progress >= 1)
        return 1;
    const double omega = 2 * M_PI / spring.response;
    const double decay = spring.damping * omega;
    // Damping must stay below 1: at 1 the swing is 0 and the division below fails, above 1 the
    // root is of a negative number.
    const double swing = omega * std::sqrt(1 - spring.damping * spring.damping);
    const double t = progress * settleSeconds(spring);
    // Starts at 0 and may pass 1 on the way: pop peaks near 1.21, so a change from 0 to 1 briefly
    // reports values above 1.
    return 1 - std::exp(-decay * t) * (std::cos(swing * t) + decay / swing * std::sin(swing * t));
}

// Easing curves take a plain function: one per spring.
qreal gentleSpring(qreal progress)
{
    return springProgress(shape(AnimatedValue::Spring::gentle), progress);
}

qreal quickSpring(qreal progress)
{
    return springProgress(shape(AnimatedValue::Spring::quick), progress);
}

qreal popSpring(qreal progress)
{
    return springProgress(shape(AnimatedValue::Spring::pop), progress);
}

qreal popBackSpring(qreal progress)
{
    return springProgress(shape(AnimatedValue::Spring::popBack), progress);
}

qreal badgeSpring(qreal progress)
{
    return springProgress(shape(AnimatedValue::Spring::badge), progress);
}

// Each spring must be paired with the function of the same shape, since a curve is right only over
// its own settle time.
QEasingCurve::EasingFunction springEasing(AnimatedValue::Spring spring)
{
    switch (spring) {
    case AnimatedValue::Spring::gentle:
        return gentleSpring;
    case AnimatedValue::Spring::quick:
        return quickSpring;
    case AnimatedValue::Spring::pop:
        return popSpring;
    case AnimatedValue::Spring::popBack:
        return popBackSpring;
    case AnimatedValue::Spring::badge:
        return badgeSpring;
    }
    return gentleSpring;
}

} // namespace

AnimatedValue::AnimatedValue(QObject* owner, double initial, std::function<void()> changed)
    : m_animation(new QVariantAnimation(owner))
    , m_value(initial)
    , m_target(initial)
    , m_changed(std::move(changed))
{
    QObject::connect(m_animation, &QVariantAnimation::valueChanged, m_animation, [this](const QVariant& value) {
        // Setting the start or end value of a stopped animation can also emit valueChanged;
        // without this test start would overwrite m_value with it.
        if (m_animation->state() != QAbstractAnimation::Running)
            return;
        m_value = value.toDouble();
        if (m_changed)
            m_changed();
    });
    // Emitted when a run reaches its end, not on stop(), so an interrupted change does not jump to
    // its target.
    QObject::connect(m_animation, &QVariantAnimation::finished, m_animation, [this] {
        m_value = m_target;
        if (m_changed)
            m_changed();
    });
}

// The handlers capture this, so the animation must not outlive the object.
AnimatedValue::~AnimatedValue()
{
    // The owner deletes its children only after its members are gone.
    delete m_animation;
}

int AnimatedValue::duration(int milliseconds)
{
    // Read when a change starts, so one already running keeps its length.
    return AccessibilityOptions::shared().reduceMotion.value() ? 1 : milliseconds;
}

int AnimatedValue::settleMilliseconds(Spring spring)
{
    return int(std::lround(settleSeconds(shape(spring)) * 1000));
}

QEasingCurve AnimatedValue::curve(Spring spring)
{
    QEasingCurve easing;
    easing.setCustomType(springEasing(spring));
    return easing;
}

void AnimatedValue::animateTo(double target, int milliseconds, QEasingCurve::Type curve)
{
    start(target, milliseconds, QEasingCurve(curve));
}

void AnimatedValue::hoverTo(double target)
{
    start(target, hoverMilliseconds, QEasingCurve(QEasingCurve::OutCubic));
}

void AnimatedValue::springTo(double target, Spring spring)
{
    start(target, settleMilliseconds(spring), curve(spring));
}

void AnimatedValue::start(double target, int milliseconds, const QEasingCurve& curve)
{
    // Repeated requests for the same target, such as a second hover event, must not restart the
    // easing and stretch it out.
    if (target == m_target && (m_animation->state() == QAbstractAnimation::Running || m_value == target))
        return;
    m_animation->stop();
    m_target = target;
    // Starting from the current value avoids a jump: a change to 1 interrupted at 0.4 by
    // hoverTo(0) eases back from 0.4.
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->setDuration(duration(milliseconds));
    m_animation->setEasingCurve(curve);
    m_animation->start();
}

void AnimatedValue::set(double value)
{
    // Stopped first, so that no later step of the old run replaces the new value.
    m_animation->stop();
    m_value = value;
    m_target = value;
    if (m_changed)
        m_changed();
}

} // namespace nulva
