#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Calendar.h"
#include "posture/DayLog.h"
#include "ui/style/ThemeColor.h"

namespace nulva {

// The score bars of a week or a month: one column per day, oldest first, a bar sized and
// coloured by the day's score, an outline (week) or a flat stub (month) for a day without
// one, the day's label under it and a tooltip.
class ScoreBarsModel {
public:
    static constexpr int labelHeight = 13;
    static constexpr int labelSpacing = 4;
    static constexpr double dimmedOpacity = 0.55;
    static constexpr double todayBorderWidth = 1.5;
    static constexpr double todayBorderOpacity = 0.35;
    static constexpr double minimumBarHeight = 6;
    static constexpr double emptyWeekHeight = 8;
    static constexpr double emptyMonthHeight = 4;

    enum class Kind {
        scored,
        // A week's day without a score: a dashed outline.
        emptyOutline,
        // A month's day without a score: a flat bar.
        emptyStub,
    };

    struct Column {
        std::string key;
        Kind kind = Kind::scored;
        ThemeColor fill = ThemeColor::border;
        double height = 0;
        double opacity = 1;
        // Today's scored bar carries the border.
        bool hasTodayBorder = false;
        std::string label;
        // Today's label, scored or not.
        bool isEmphasised = false;
        std::string tooltip;
        bool operator==(const Column&) const = default;
    };

    // labelsEvery: 1 for a week, 5 for a month.
    ScoreBarsModel(std::vector<DayLog> days, std::string today, int labelsEvery, platform::Calendar calendar);

    // 8 between a week's columns, 3 in a month.
    double spacing() const { return m_labelsEvery == 1 ? 8 : 3; }
    double cornerRadius() const { return m_labelsEvery == 1 ? 4 : 2; }
    // The height of a bar of score in an area height high: (score − 0.4) ÷ 0.6 of it, at
    // least 0.08 of it and 6 points, at most all of it.
    static double barHeight(double score, double height);

    // Every column with its bar fitted to barArea points, hovered naming the day under the
    // pointer.
    std::vector<Column> columns(double barArea, const std::optional<std::string>& hovered) const;

private:
    std::vector<DayLog> m_days;
    std::string m_today;
    int m_labelsEvery;
    platform::Calendar m_calendar;
};

} // namespace nulva
