#pragma once

#include <optional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Color.h"
#include "platform/scene/TimingFunction.h"
#include "platform/scene/Transaction.h"

namespace platform {

glm::vec3 interpolate(const glm::vec3& from, const glm::vec3& to, float t);
glm::quat interpolate(const glm::quat& from, const glm::quat& to, float t);
Color interpolate(const Color& from, const Color& to, float t);

// A property with a model value (what was set last, what reads return) and a presentation
// value (what is drawn), which differ only while a transaction's tween runs.
template<class T>
class AnimatedProperty {
public:
    AnimatedProperty() = default;
    explicit AnimatedProperty(T value)
        : m_value(value)
    {
    }

    const T& value() const { return m_value; }

    T presentation(double time) const
    {
        if (!m_tween || time >= m_tween->start + m_tween->duration)
            return m_value;
        const double elapsed = time - m_tween->start;
        const float t = elapsed > 0 ? float(elapsed / m_tween->duration) : 0.0f;
        return interpolate(m_tween->from, m_value, m_tween->timing.value(t));
    }

    // Sets the model value; inside a transaction the shown value glides to it, outside one
    // (or in one of duration 0) it shows at once and a running glide of this property ends.
    void set(const T& value)
    {
        const auto transaction = Transaction::current();
        if (transaction && transaction->duration > 0) {
            const T shown = presentation(transaction->start);
            m_tween = Tween{shown, transaction->start, transaction->duration, transaction->timing};
        } else {
            m_tween.reset();
        }
        m_value = value;
    }

    bool isAnimating(double time) const { return m_tween && time < m_tween->start + m_tween->duration; }
    // Drops a finished glide; returns whether one still runs.
    bool settle(double time)
    {
        if (m_tween && time >= m_tween->start + m_tween->duration)
            m_tween.reset();
        return m_tween.has_value();
    }
    void cancel() { m_tween.reset(); }

private:
    struct Tween {
        T from;
        double start;
        double duration;
        TimingFunction timing;
    };

    T m_value{};
    std::optional<Tween> m_tween;
};

} // namespace platform
