#pragma once

namespace platform {

// A cubic Bézier easing curve from (0, 0) to (1, 1) through two control points.
class TimingFunction {
public:
    static TimingFunction linear();
    static TimingFunction easeIn();
    static TimingFunction easeOut();
    static TimingFunction easeInEaseOut();
    static TimingFunction bezier(float x1, float y1, float x2, float y2);

    // Progress for a time fraction t (clamped to 0...1).
    float value(float t) const;

    bool operator==(const TimingFunction&) const = default;

private:
    TimingFunction(float x1, float y1, float x2, float y2);

    float m_x1;
    float m_y1;
    float m_x2;
    float m_y2;
};

} // namespace platform
