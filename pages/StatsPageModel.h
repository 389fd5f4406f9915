#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nudges/StatsRange.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Lifetime.h"
#include "posture/DayLog.h"
#include "pages/PageText.h"
#include "ui/style/StatsSummary.h"
#include "ui/style/ThemeColor.h"

namespace nulva {

// Where the statistics page gets the days of a week or a month: the count − 1 days before
// today and today, oldest first, handed to done on a later turn of the main loop.
class RecentDaysLoading {
public:
    virtual ~RecentDaysLoading() = default;
    virtual void loadRecentDays(int count, std::function<void(std::vector<DayLog>)> done) = 0;
};

// The figures and texts of the statistics page.
class StatsPageModel {
public:
    static constexpr int padding = 16;
    static constexpr int spacing = 12;
    static constexpr int bigRingSide = 86;
    static constexpr double bigRingLine = 9;
    static constexpr int timelineHeight = 24;
    static constexpr int scoreBarsHeight = 96;

    struct Metric {
        std::string symbol;
        std::string titleKey;
        std::string value;
        bool operator==(const Metric&) const = default;
    };

    struct RangeScore {
        std::string text;
        ThemeColor role = ThemeColor::tertiaryText;
        bool operator==(const RangeScore&) const = default;
    };

    StatsPageModel() = delete;

    static const std::vector<StatsRange>& ranges();
    // "stats.range.today", "stats.range.week", "stats.range.month".
    static PageText rangeTitle(StatsRange range);
    // 1, 7 and 30.
    static int dayCount(StatsRange range);

    // Minutes below an hour, hours and minutes from an hour on.
    static std::string durationText(std::int64_t seconds);
    // dropSum ÷ tracked in whole degrees, with at least 60 tracked seconds and a drop sum
    // above 0; else "-".
    static std::string averageAngleText(const MinuteBucket& totals);
    // "weekday · percent" of the best day, "-" without one or when its key names no date.
    static std::string bestDayText(const StatsSummary& summary, const platform::Calendar& calendar);
    // "today.empty" below 60 tracked seconds, else the day's quality.
    static PageText dayHeadline(const DayLog& day);
    // The good share over every day with at least 60 tracked seconds, in its score colour;
    // "-" in tertiary text without.
    static RangeScore rangeScore(const StatsSummary& summary);

    // Tracked, upright time, average angle, slouches, peak load, breaks.
    static std::vector<Metric> todayMetrics(const StatsSummary& summary);
    // Streak, best day, average angle, slouches, breaks, tracked.
    static std::vector<Metric> rangeMetrics(const StatsSummary& summary, const platform::Calendar& calendar);
};

// The page's own state: the range picked, and what the page shows of it. Today needs no load
// (the page follows the live day) and shows at once; a week or a month is loaded when the page
// appears and on each change of range, and stays a snapshot until the next load. Until its
// days are in, the page keeps what it showed before (never the old days in the new range's
// layout), or, with nothing shown yet, the picked range's frame without figures. A load that
// comes back for a range no longer picked, or after a newer one began, is dropped.
class StatsPageState {
public:
    // What the page shows: a range, with its figures or, while its first days load, as an
    // empty frame.
    struct Content {
        StatsRange range = StatsRange::today;
        bool hasFigures = true;
        bool operator==(const Content&) const = default;
    };

    StatsPageState(StatsRange range, RecentDaysLoading& loader);
    ~StatsPageState();

    StatsPageState(const StatsPageState&) = delete;
    StatsPageState& operator=(const StatsPageState&) = delete;

    // The range picked.
    StatsRange range() const { return m_range; }
    Content content() const;
    // The days of the week or month shown; empty until the first load comes back.
    const std::vector<DayLog>& loaded() const { return m_loaded; }
    bool isLoading() const { return m_pending.has_value(); }

    // The page is shown.
    void appear();
    // Nothing when range is the one picked.
    void select(StatsRange range);

    // After each change of what the page shows: its content or the days of its week or month.
    std::function<void()> onChange;

private:
    void load();
    void changed();

    RecentDaysLoading& m_loader;
    StatsRange m_range;
    // The range whose figures are shown; none before the first days of a week or a month.
    std::optional<StatsRange> m_shown;
    std::vector<DayLog> m_loaded;
    // The request whose answer is awaited.
    std::optional<std::uint64_t> m_pending;
    std::uint64_t m_requests = 0;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
