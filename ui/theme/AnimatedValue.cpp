#include "ui/theme/AnimatedValue.h"

#include <QVariantAnimation>

#include "ui/style/AccessibilityOptions.h"

namespace nulva {

AnimatedValue::AnimatedValue(QObject* owner, double initial, std::function<void()> changed)
    : m_animation(new QVariantAnimation(owner))
    , m_value(initial)
    , m_target(initial)
    , m_changed(std::move(changed))
{
    QObject::connect(m_animation, &QVariantAnimation::valueChanged, m_animation, [this](const QVariant& value) {
        if (m_animation->state() != QAbstractAnimation::Running)
            return;
        m_value = value.toDouble();
        if (m_changed)
            m_changed();
    });
    QObject::connect(m_animation, &QVariantAnimation::finished, m_animation, [this] {
        m_value = m_target;
        if (m_changed)
            m_changed();
    });
}

AnimatedValue::~AnimatedValue()
{
    // The owner deletes its children only after its members are gone.
    delete m_animation;
}

int AnimatedValue::duration(int milliseconds)
{
    return AccessibilityOptions::shared().reduceMotion.value() ? 1 : milliseconds;
}

void AnimatedValue::animateTo(double target, int milliseconds, QEasingCurve::Type curve)
{
    if (target == m_target && (m_animation->state() == QAbstractAnimation::Running || m_value == target))
        return;
    m_animation->stop();
    m_target = target;
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->setDuration(duration(milliseconds));
    m_animation->setEasingCurve(curve);
    m_animation->start();
}

void AnimatedValue::set(double value)
{
    m_animation->stop();
    m_value = value;
    m_target = value;
    if (m_changed)
        m_changed();
}

} // namespace nulva
