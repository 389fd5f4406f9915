/*
 * Works out the statistics page's figures and decides which range the page shows while days are
 * loading. StatsPageModel is stateless: it turns a summary's totals into texts, with a placeholder
 * where there is too little to go by. StatsPageState keeps the range picked apart from the range
 * shown; select() and appear() lead to load(), and the answer moves the shown range and its days
 * on together. Each request has a number, and an answer counts only while its number is the one
 * awaited.
 */
#include "pages/StatsPageModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/SaturatingAdd.h"
#include "ui/style/DayKeyDate.h"
#include "ui/style/DayScore.h"
#include "ui/style/Formatting.h"

namespace nulva {

namespace {

// The sums go through saturatingAdd because a plain + that overflows a signed integer is
// undefined.
std::int64_t trackedSeconds(const MinuteBucket& totals)
{
    return platform::saturatingAdd(platform::saturatingAdd(totals.upright, totals.drifting), totals.slouching);
}

// Drifting counts as good: 600 s upright, 300 s drifting and 100 s slouching give 900 good of 1000
// tracked.
std::int64_t goodSeconds(const MinuteBucket& totals)
{
    return platform::saturatingAdd(totals.upright, totals.drifting);
}

// text is called only when has is true, so a caller's lambda may rely on the condition, as the
// division in averageAngleText() does.
std::string orNoData(bool has, const std::function<std::string()>& text)
{
    return has ? text() : std::string(noDataText);
}

std::int64_t slouchEpisodes(const StatsSummary& summary)
{
    std::int64_t sum = 0;
    for (const DayLog& day : summary.days())
        sum = platform::saturatingAdd(sum, day.slouchEpisodes);
    return sum;
}

std::string peakLoadText(const MinuteBucket& totals)
{
    // A load above 1 is written as 1; zero, a negative load and NaN all fail the comparison and
    // give the placeholder.
    return orNoData(totals.peakLoad > 0, [&] { return formatPercent(std::min(totals.peakLoad, 1.0)); });
}

} // namespace

const std::vector<StatsRange>& StatsPageModel::ranges()
{
    static const std::vector<StatsRange> all{StatsRange::today, StatsRange::week, StatsRange::month};
    return all;
}

PageText StatsPageModel::rangeTitle(StatsRange range)
{
    switch (range) {
    case StatsRange::today:
        return PageText::localized("stats.range.today");
    case StatsRange::week:
        return PageText::localized("stats.range.week");
    case StatsRange::month:
        return PageText::localized("stats.range.month");
    }
    return PageText::localized("stats.range.today");
}

int StatsPageModel::dayCount(StatsRange range)
{
    switch (range) {
    case StatsRange::today:
        return 1;
    case StatsRange::week:
        return 7;
    case StatsRange::month:
        return 30;
    }
    return 1;
}

std::string StatsPageModel::durationText(std::int64_t seconds)
{
    return formatDuration(double(seconds));
}

std::string StatsPageModel::averageAngleText(const MinuteBucket& totals)
{
    const std::int64_t tracked = trackedSeconds(totals);
    // The minimum also keeps the divisor above zero. A drop sum of 900 over 120 tracked seconds
    // gives 7.5 degrees before formatting.
    return orNoData(tracked >= DayScore::minimumTrackedSeconds && totals.dropSum > 0,
                    [&] { return formatDegrees(totals.dropSum / double(tracked)); });
}

std::string StatsPageModel::bestDayText(const StatsSummary& summary, const platform::Calendar& calendar)
{
    const DayLog* best = summary.bestDay();
    if (!best)
        return noDataText;
    const auto date = dayKeyDate(best->day, calendar);
    const auto score = DayScore::of(*best).score();
    // Both optionals are tested before either is read below.
    if (!date || !score)
        return noDataText;
    return formatWeekdayShort(*date) + " \u00B7 " + formatPercent(*score);
}

PageText StatsPageModel::dayHeadline(const DayLog& day)
{
    return PageText::localized(std::string(DayScore::of(day).qualityKey()));
}

StatsPageModel::RangeScore StatsPageModel::rangeScore(const StatsSummary& summary)
{
    // Scored from the summed totals, not as a mean of the days' scores.
    const DayScore score(summary.totals());
    if (!score.score())
        return {noDataText, ThemeColor::tertiaryText};
    return {formatPercent(*score.score()), score.role()};
}

std::vector<StatsPageModel::Metric> StatsPageModel::todayMetrics(const StatsSummary& summary)
{
    const MinuteBucket totals = summary.totals();
    const std::int64_t tracked = trackedSeconds(totals);
    const std::int64_t upright = goodSeconds(totals);
    const std::int64_t minimum = DayScore::minimumTrackedSeconds;
    // Upright time is held to the minimum on its own: with 90 s tracked and 40 s of them good, the
    // tracked time shows but the upright time does not. Slouches and breaks are plain counts and
    // show even at 0.
    return {
        {"clock", "stats.tracked", orNoData(tracked >= minimum, [&] { return durationText(tracked); })},
        {"figure.stand", "stats.uprightTime", orNoData(upright >= minimum, [&] { return durationText(upright); })},
        {"angle", "stats.averageAngle", averageAngleText(totals)},
        {"arrow.down.circle", "stats.slouches", std::to_string(slouchEpisodes(summary))},
        {"gauge.with.dots.needle.67percent", "stats.peakLoad", peakLoadText(totals)},
        {"figure.cooldown", "stats.breaks", std::to_string(summary.breaks())},
    };
}

std::vector<StatsPageModel::Metric> StatsPageModel::rangeMetrics(const StatsSummary& summary,
                                                                 const platform::Calendar& calendar)
{
    const MinuteBucket totals = summary.totals();
    const std::int64_t tracked = trackedSeconds(totals);
    // Metric holds plain strings, so the streak's text is resolved here, while the titles stay
    // keys.
    return {
        {"flame", "stats.streak", PageText::localized("stats.days %lld", {summary.streak()}).resolved()},
        {"star", "stats.bestDay", bestDayText(summary, calendar)},
        {"angle", "stats.averageAngle", averageAngleText(totals)},
        {"arrow.down.circle", "stats.slouches", std::to_string(slouchEpisodes(summary))},
        {"figure.cooldown", "stats.breaks", std::to_string(summary.breaks())},
        {"clock", "stats.tracked",
         orNoData(tracked >= DayScore::minimumTrackedSeconds, [&] { return durationText(tracked); })},
    };
}

// Nothing is loaded here: a page opened on a week or a month stays an empty frame until appear()
// or select() has brought its days. The loader is held by reference and must outlive this object.
StatsPageState::StatsPageState(StatsRange range, RecentDaysLoading& loader)
    : m_loader(loader)
    , m_range(range)
{
    if (range == StatsRange::today)
        m_shown = range;
}

StatsPageState::~StatsPageState()
{
    // The loader may still hold a callback that captures this, so the lifetime guarding it is
    // ended before any member is destroyed.
    m_lifetime.end();
}

StatsPageState::Content StatsPageState::content() const
{
    if (m_shown)
        return {*m_shown, true};
    return {m_range, false};
}

void StatsPageState::appear()
{
    load();
}

void StatsPageState::select(StatsRange range)
{
    if (range == m_range)
        return;
    m_range = range;
    if (m_range == StatsRange::today) {
        // Forgets the awaited answer, so days that come in late cannot replace today.
        m_pending.reset();
        // An empty m_shown also compares as different, so today is shown then too.
        if (m_shown != StatsRange::today) {
            m_shown = StatsRange::today;
            changed();
        }
        return;
    }
    load();
    // With nothing shown yet, the frame follows the range picked; else what is shown stays
    // until the new days are in.
    if (!m_shown)
        changed();
}

void StatsPageState::load()
{
    if (m_range == StatsRange::today)
        return;
    const std::uint64_t request = ++m_requests;
    // Set before the loader is called, so that the answer finds its number in place.
    m_pending = request;
    const StatsRange range = m_range;
    m_loader.loadRecentDays(StatsPageModel::dayCount(range),
                            m_lifetime.whileAlive([this, request, range](std::vector<DayLog> days) {
                                // With a week picked, then today, then the week again, the range
                                // matches for both loads; only the number tells them apart.
                                // Request 1 coming back finds 2 awaited and is dropped.
                                if (m_pending != request || m_range != range)
                                    return;
                                // All three members change before changed(), so a listener reads a
                                // range and days that belong together.
                                m_pending.reset();
                                m_loaded = std::move(days);
                                m_shown = range;
                                changed();
                            }));
}

void StatsPageState::changed()
{
    // Calling an empty std::function would throw.
    if (onChange)
        onChange();
}

} // namespace nulva
