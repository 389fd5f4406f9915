/*
 * Evaluates a cubic easing curve with fixed end points. The factories only choose control points;
 * value() solves x(s) = t for the curve parameter s, then returns y(s). One polynomial, curve(),
 * serves both axes, and slope() is its derivative for the Newton steps.
 */
#include "platform/scene/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// One coordinate of the curve at parameter s, end points 0 and 1.
float curve(float c1, float c2, float s)
{
    const float inv = 1 - s;
    return 3 * inv * inv * s * c1 + 3 * inv * s * s * c2 + s * s * s;
}

float slope(float c1, float c2, float s)
{
    const float inv = 1 - s;
    return 3 * inv * inv * c1 + 6 * inv * s * (c2 - c1) + 3 * s * s * (1 - c2);
}

} // namespace

TimingFunction::TimingFunction(float x1, float y1, float x2, float y2)
    : m_x1(x1)
    , m_y1(y1)
    , m_x2(x2)
    , m_y2(y2)
{
}

TimingFunction TimingFunction::linear()
{
    return {0, 0, 1, 1};
}

TimingFunction TimingFunction::easeIn()
{
    return {0.42f, 0, 1, 1};
}

TimingFunction TimingFunction::easeOut()
{
    return {0, 0, 0.58f, 1};
}

TimingFunction TimingFunction::easeInEaseOut()
{
    return {0.42f, 0, 0.58f, 1};
}

TimingFunction TimingFunction::bezier(float x1, float y1, float x2, float y2)
{
    // With both x controls in 0...1, x(s) never decreases, so bisection can rely on its
    // comparisons. y stays free, so a curve may overshoot.
    return {std::clamp(x1, 0.0f, 1.0f), y1, std::clamp(x2, 0.0f, 1.0f), y2};
}

float TimingFunction::value(float t) const
{
    // Negated so that NaN also gives 0.
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    // Both controls lie on the diagonal, so x(s) equals y(s) and t is the answer.
    if (m_x1 == m_y1 && m_x2 == m_y2)
        return t;
    // Find s with x(s) = t: Newton steps, then bisection when the slope is too flat.
    float s = t;
    for (int i = 0; i < 8; ++i) {
        const float error = curve(m_x1, m_x2, s) - t;
        if (std::fabs(error) < 1e-6f)
            return curve(m_y1, m_y2, s);
        const float d = slope(m_x1, m_x2, s);
        if (std::fabs(d) < 1e-6f)
            break;
        s -= error / d;
        if (s < 0 || s > 1)
            break;
    }
    // The solution stays between low and high; each step halves that range.
    float low = 0;
    float high = 1;
    s = t;
    for (int i = 0; i < 40; ++i) {
        const float x = curve(m_x1, m_x2, s);
        if (std::fabs(x - t) < 1e-7f)
            break;
        if (x < t)
            low = s;
        else
            high = s;
        s = 0.5f * (low + high);
    }
    return curve(m_y1, m_y2, s);
}

} // namespace platform
