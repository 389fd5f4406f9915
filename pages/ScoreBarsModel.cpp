/*
 * Turns a run of day logs into one drawable column per day, in the order given. Each column
 * combines the day's score, which sets height and colour, with the date read from its key, which
 * sets label and tooltip. A label interval of 1 selects the week look; larger intervals select the
 * month look.
 */
#include "pages/ScoreBarsModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/Bundle.h"
#include "ui/style/DayKeyDate.h"
#include "ui/style/DayScore.h"
#include "ui/style/Formatting.h"

namespace nulva {

namespace {

// Scores are drawn from 0.4 up over a range of 0.6, so that differences among usual scores show:
// 0.4 maps to 0 and 1.0 to the full height.
constexpr double scoreFloor = 0.4;
constexpr double scoreRange = 0.6;
constexpr double heightFloor = 0.08;

} // namespace

// An interval below 1 becomes 1, which keeps the modulo in columns() from dividing by zero and
// also selects the week look.
ScoreBarsModel::ScoreBarsModel(std::vector<DayLog> days, std::string today, int labelsEvery, platform::Calendar calendar)
    : m_days(std::move(days))
    , m_today(std::move(today))
    , m_labelsEvery(std::max(labelsEvery, 1))
    , m_calendar(std::move(calendar))
{
}

double ScoreBarsModel::barHeight(double score, double height)
{
    const double f = (score - scoreFloor) / scoreRange;
    double bar = height;
    // Written as a negated comparison so that a NaN score lands on the floor too. With a height of
    // 100, a score of 0.7 gives about 50 and 0.4 gives 8, before the minimum bar height is
    // applied.
    if (!(f >= heightFloor))
        bar = height * heightFloor;
    else if (f < 1)
        bar = height * f;
    return std::max(bar, minimumBarHeight);
}

std::vector<ScoreBarsModel::Column> ScoreBarsModel::columns(double barArea,
                                                            const std::optional<std::string>& hovered) const
{
    std::vector<Column> columns;
    columns.reserve(m_days.size());
    const bool isWeek = m_labelsEvery == 1;
    // The empty case is split off because size() - 1 on an unsigned zero would wrap around.
    const std::size_t last = m_days.empty() ? 0 : m_days.size() - 1;
    for (std::size_t index = 0; index < m_days.size(); ++index) {
        const DayLog& day = m_days[index];
        const std::optional<double> score = DayScore::of(day).score();
        const std::optional<platform::Date> date = dayKeyDate(day.day, m_calendar);
        const bool isToday = day.day == m_today;

        Column column;
        column.key = day.day;
        column.isEmphasised = isToday;
        if (score) {
            column.kind = Kind::scored;
            column.fill = DayScore::role(score);
            column.height = barHeight(*score, barArea);
            // Hovering dims the other scored days only; columns without a score keep their default
            // opacity.
            column.opacity = hovered && *hovered != day.day ? dimmedOpacity : 1.0;
            column.hasTodayBorder = isToday;
        } else {
            column.kind = isWeek ? Kind::emptyOutline : Kind::emptyStub;
            column.fill = ThemeColor::border;
            column.height = isWeek ? emptyWeekHeight : emptyMonthHeight;
        }
        // A day key that yields no date still gets its column, with label and tooltip left at
        // their defaults.
        if (date) {
            if (isWeek) {
                column.label = formatWeekdayShort(*date);
            } else if (index == 0 || index % std::size_t(m_labelsEvery) == 0 || index == last) {
                column.label = std::to_string(m_calendar.components(*date).day);
            } else {
                column.label = " ";
            }
            column.tooltip = formatDateAbbreviated(*date) + " \u00B7 "
                + (score ? formatPercent(*score) : platform::Bundle::main().localizedString("timeline.untracked"));
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

} // namespace nulva
