#pragma once

#include "posture/PostureState.h"
#include "pages/PageText.h"
#include "ui/style/ThemeColor.h"

namespace nulva {

// The tilt gauge: the drop in degrees, a bar filled by the drop over a span of at least 30
// degrees (twice the threshold), the threshold's mark on it, and the limit.
class TiltGaugeModel {
public:
    static constexpr double barHeight = 13.2;
    static constexpr double trackHeight = 6;
    static constexpr double minimumFillWidth = 6;
    static constexpr double markWidth = 2;
    static constexpr double markRadius = 1;
    static constexpr double dropMinimumWidth = 30;
    static constexpr double spacing = 8;
    static constexpr int animationMilliseconds = 150;

    // drop and threshold in degrees; a drop that is not a number shows "-" and no fill.
    TiltGaugeModel(double drop, double threshold, PostureState state);

    // max(2 × threshold, 30) degrees.
    double span() const { return m_span; }
    // 0 for a negative drop, else drop ÷ span up to 1.
    double fill() const { return m_fill; }
    // threshold ÷ span up to 1.
    double mark() const { return m_mark; }
    // On a bar width wide: the fill at least 6 wide, the mark moved to mark × width − 1.
    double fillWidth(double width) const;
    double markX(double width) const;

    // "unit.degrees %lld" of the rounded drop.
    PageText dropText() const;
    // "gauge.limit %lld" of the rounded threshold.
    PageText limitText() const;
    // "gauge.a11y %lld %lld": rounded drop, rounded threshold.
    PageText accessibleText() const;
    ThemeColor dropRole() const;
    ThemeColor fillRole() const;

private:
    double m_drop;
    double m_threshold;
    PostureState m_state;
    double m_span;
    double m_fill;
    double m_mark;
};

} // namespace nulva
