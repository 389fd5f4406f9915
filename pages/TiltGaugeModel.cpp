/*
 * Scales drop and threshold to shares of one span at construction; the width functions turn those
 * shares into lengths for a given bar.
 */
#include "pages/TiltGaugeModel.h"

#include <algorithm>
#include <cmath>

#include "pages/StateColor.h"


namespace nulva {

namespace {

constexpr double minimumSpan = 30;

} // namespace

// m_fill and m_mark read m_span, so it must stay declared before them. Threshold 20 and drop 10
// give span 40, fill 0.25 and mark 0.5; threshold 10 gives span 30 and mark a third.
TiltGaugeModel::TiltGaugeModel(double drop, double threshold, PostureState state)
    : m_drop(drop)
    , m_threshold(threshold)
    , m_state(state)
    , m_span(std::isfinite(threshold) ? std::max(2 * threshold, minimumSpan) : minimumSpan)
    , m_fill(std::isfinite(drop) && drop > 0 ? std::min(drop / m_span, 1.0) : 0.0)
    , m_mark(std::isfinite(threshold) ? std::clamp(threshold / m_span, 0.0, 1.0) : 0.0)
{
}

double TiltGaugeModel::fillWidth(double width) const
{
    // Even an empty fill keeps the minimum width.
    return std::max(m_fill * width, minimumFillWidth);
}

double TiltGaugeModel::markX(double width) const
{
    // Half of markWidth, which centres the mark.
    return m_mark * width - 1;
}

PageText TiltGaugeModel::dropText() const
{
    return PageText::rounded("unit.degrees %lld", {m_drop});
}

PageText TiltGaugeModel::limitText() const
{
    return PageText::rounded("gauge.limit %lld", {m_threshold});
}

PageText TiltGaugeModel::accessibleText() const
{
    return PageText::rounded("gauge.a11y %lld %lld", {m_drop, m_threshold});
}

ThemeColor TiltGaugeModel::dropRole() const
{
    return stateColor(m_state, ThemeColor::secondaryText);
}

ThemeColor TiltGaugeModel::fillRole() const
{
    return stateColor(m_state, ThemeColor::upright);
}

} // namespace nulva
