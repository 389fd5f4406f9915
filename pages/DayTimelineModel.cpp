/*
 * Lays out the strip from the day's minutes. The constructor settles the size, the current minute,
 * the start minute and the spans; after that nothing changes, and bars, hover lookup and label
 * texts are all worked out from the same spans. A pointer position becomes an index through
 * hoveredIndex, and that index then feeds hoverText, labelX and opacity.
 */
#include "pages/DayTimelineModel.h"

#include <algorithm>
#include <cmath>

#include "ui/style/Formatting.h"

namespace nulva {

namespace {

// Negative, infinite and NaN sizes all become 0, so the layout arithmetic starts from a finite
// length.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? std::max(value, 0.0) : 0.0;
}

} // namespace

const char* timelineStateKey(const std::optional<TrackedState>& state)
{
    if (!state)
        return "timeline.untracked";
    switch (*state) {
    case TrackedState::upright:
        return "pill.upright";
    case TrackedState::drifting:
        return "pill.drifting";
    case TrackedState::slouching:
        return "pill.slouching";
    }
    // Reached only by a value outside the three enumerators, which then reads as untracked.
    return "timeline.untracked";
}

ThemeColor timelineRole(const std::optional<TrackedState>& state)
{
    if (!state)
        return ThemeColor::track;
    switch (*state) {
    case TrackedState::upright:
        return ThemeColor::upright;
    case TrackedState::drifting:
        return ThemeColor::drifting;
    case TrackedState::slouching:
        return ThemeColor::slouching;
    }
    return ThemeColor::track;
}

// The initialisers depend on member order: requestedCount() reads m_width, and the spans need
// m_now, so both must stay declared before m_spans.
DayTimelineModel::DayTimelineModel(const DayTimelineMath::Minutes& minutes, double width, double height, int nowMinute)
    : m_width(finiteOrZero(width))
    , m_height(finiteOrZero(height))
    , m_now(std::clamp(nowMinute, 0, 1439))
    , m_start(DayTimelineMath::startMinute(minutes, m_now))
    , m_spans(DayTimelineMath::segments(minutes, requestedCount(), m_now))
{
}

// The cap is applied while the value is still a double, so a huge width cannot overflow the int. A
// width of 150 gives trunc(37.5) = 37.
int DayTimelineModel::requestedCount() const
{
    // A day has 1,440 minutes: no strip needs more spans.
    return int(std::min(std::trunc(m_width / pointsPerSpan), 1440.0));
}

std::vector<DayTimelineModel::Bar> DayTimelineModel::bars() const
{
    const int count = spanCount();
    std::vector<Bar> bars;
    bars.reserve(m_spans.size());
    // The gaps are taken off before sharing out the width: 25 spans on 100 points give (100 - 24)
    // / 25 = 3.04 each. With no spans the result goes unused, as the loop does not run.
    const double width = std::max((m_width - barGap * (count - 1)) / count, 0.0);
    for (int i = 0; i < count; ++i) {
        Bar bar;
        bar.x = i * (width + barGap);
        bar.width = width;
        bar.height = m_spans[std::size_t(i)] ? m_height : m_height * untrackedHeight;
        // y is measured from the top, so a shorter bar is pushed down: on a strip 14 high an
        // untracked bar is 4.9 high and starts at 9.1.
        bar.y = m_height - bar.height;
        bar.role = timelineRole(m_spans[std::size_t(i)]);
        bars.push_back(bar);
    }
    return bars;
}

double DayTimelineModel::opacity(int index, std::optional<int> hovered)
{
    return !hovered || *hovered == index ? 1.0 : dimmedOpacity;
}

std::optional<int> DayTimelineModel::hoveredIndex(double x) const
{
    return DayTimelineMath::hoveredIndex(x, m_width, spanCount());
}

PageText DayTimelineModel::stateText(int index) const
{
    if (index < 0 || index >= spanCount())
        return PageText::localized(timelineStateKey(std::nullopt));
    return PageText::localized(timelineStateKey(m_spans[std::size_t(index)]));
}

int DayTimelineModel::spanFirstMinute(int index) const
{
    return DayTimelineMath::spanFirstMinute(index, spanCount(), m_start, m_now);
}

std::string DayTimelineModel::hoverText(int index, platform::Date now, const platform::Calendar& calendar) const
{
    const platform::Date start = DayTimelineMath::dateForMinute(spanFirstMinute(index), now, calendar);
    return formatTimeShort(start) + " \u00B7 " + stateText(index).resolved();
}

// On a strip of 100 with 25 spans, a label 40 wide would start at -18 for span 0 and is moved to
// 0; for span 24 it would start at 78 and is moved to 60.
double DayTimelineModel::labelX(int index, double labelWidth) const
{
    const int count = std::max(spanCount(), 1);
    const double span = m_width / count;
    double x = index * span + span / 2 - labelWidth / 2;
    if (x < 0)
        x = 0;
    if (x + labelWidth > m_width)
        x = m_width - labelWidth;
    return x;
}

} // namespace nulva
