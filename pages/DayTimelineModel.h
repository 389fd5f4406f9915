#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "posture/TrackedState.h"
#include "pages/PageText.h"
#include "ui/style/DayTimelineMath.h"
#include "ui/style/ThemeColor.h"

namespace nulva {

// The day timeline of a strip width × height: one span per 4 points of width from the start
// minute to now, a bar per span 1 point apart, and the hover label's text and place. Now is
// given, never read.
class DayTimelineModel {
public:
    static constexpr double pointsPerSpan = 4;
    static constexpr double barGap = 1;
    static constexpr double barRadius = 2;
    static constexpr double untrackedHeight = 0.35;
    static constexpr double dimmedOpacity = 0.55;
    // The label floats this far above the strip's top, plus the strip's height.
    static constexpr double labelLift = 4;
    static constexpr double labelPaddingX = 8;
    static constexpr double labelPaddingY = 2;

    struct Bar {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        ThemeColor role = ThemeColor::track;
        bool operator==(const Bar&) const = default;
    };

    DayTimelineModel(const DayTimelineMath::Minutes& minutes, double width, double height, int nowMinute);

    // trunc(width × 0.25); the spans are at most that many and at most one per minute.
    int requestedCount() const;
    int startMinute() const { return m_start; }
    int nowMinute() const { return m_now; }
    const std::vector<std::optional<TrackedState>>& spans() const { return m_spans; }
    int spanCount() const { return int(m_spans.size()); }
    // Bottom-aligned, left to right; untracked spans 0.35 of the height in track.
    std::vector<Bar> bars() const;
    // 1 for every bar while none is hovered, else 1 for the hovered one and 0.55 for the rest.
    static double opacity(int index, std::optional<int> hovered);

    // The span under x: past either end the end span; none outside any span.
    std::optional<int> hoveredIndex(double x) const;
    // "pill.upright", "pill.drifting", "pill.slouching" or "timeline.untracked".
    PageText stateText(int index) const;
    // The span's first minute.
    int spanFirstMinute(int index) const;
    // "time · state" of the span's first minute, today in calendar.
    std::string hoverText(int index, platform::Date now, const platform::Calendar& calendar) const;
    // The label's left edge for its width: centred on the span, then kept from starting left
    // of the strip, then from ending right of it (that rule last, so a label wider than the
    // strip starts left of it).
    double labelX(int index, double labelWidth) const;
    // The label's top, above the strip's top.
    double labelY() const { return -(m_height + labelLift); }

private:
    double m_width;
    double m_height;
    int m_now;
    int m_start;
    std::vector<std::optional<TrackedState>> m_spans;
};

// The key of a span's state in the timeline's words.
const char* timelineStateKey(const std::optional<TrackedState>& state);
// The theme colour of a span.
ThemeColor timelineRole(const std::optional<TrackedState>& state);

} // namespace nulva
