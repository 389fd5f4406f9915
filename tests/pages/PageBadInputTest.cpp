// Day files are read from disk, where anyone may have edited them, and the engine's figures
// may be anything a bug or a damaged file gives: every page model takes them without a crash,
// an overflow, or a number that is not finite reaching an arc, a rounding or "%lld".
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "posture/DayFile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/ui/DayFixtures.h"
#include "pages/DayTimelineModel.h"
#include "pages/HomeModel.h"
#include "pages/HourHeatModel.h"
#include "pages/NeckLoadCardModel.h"
#include "pages/ScoreBarsModel.h"
#include "pages/ScoreRingModel.h"
#include "pages/StageCardModel.h"
#include "pages/StatsPageModel.h"
#include "pages/TiltGaugeModel.h"

namespace nulva {
namespace {

// Adding one to this overflows a signed 64-bit sum, which C++ leaves undefined, so it probes every
// place where counts are added up.
constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
constexpr double noNumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Looks twice: first at the double arguments still waiting to be formatted, then at the finished
// text, which catches a number turned into a string before it became an argument. The search is
// for bare letters, so a translated text with "inf" inside an ordinary word such as "information"
// would also give false.
bool isFinite(const PageText& text)
{
    for (const auto& arg : text.args) {
        if (const double* value = std::get_if<double>(&arg); value && !std::isfinite(*value))
            return false;
    }
    return text.resolved().find("nan") == std::string::npos && text.resolved().find("inf") == std::string::npos;
}

// Everything the home and statistics pages make of these days.
void showEverything(const std::vector<DayLog>& days)
{
    const auto utc = platform::Calendar::withTimeZone("UTC");
    const StatsSummary summary(days);
    // A value that cannot be shown must still come out as some text, such as "-", so an empty
    // string counts as a failure here.
    for (const auto& metrics : {StatsPageModel::todayMetrics(summary), StatsPageModel::rangeMetrics(summary, utc)}) {
        for (const auto& metric : metrics) {
            EXPECT_FALSE(metric.value.empty()) << metric.titleKey;
            EXPECT_EQ(metric.value.find("nan"), std::string::npos) << metric.titleKey;
        }
    }
    // The results of these two calls are dropped on purpose of the check: they only have to return
    // for whatever days came in.
    StatsPageModel::rangeScore(summary);
    StatsPageModel::bestDayText(summary, utc);
    for (const int every : {1, 5}) {
        for (const auto& column : ScoreBarsModel(days, "2026-12-08", every, utc).columns(96, std::nullopt)) {
            // Tested apart from the range below so that a height that is not a number is reported
            // as such. The lower bound 4 is the height of the stub drawn for a day without a
            // score, and 96 is the full height passed in.
            EXPECT_TRUE(std::isfinite(column.height));
            EXPECT_GE(column.height, 4);
            EXPECT_LE(column.height, 96);
        }
    }
    const HourHeatModel heat(summary.hourShares(), summary.worstHour());
    for (int hour = 0; hour < 24; ++hour)
        heat.tooltip(hour);
    heat.verdict();
    for (const DayLog& day : days) {
        const TodayStripModel strip(day);
        const ScoreRingModel ring(strip.score());
        // Only finiteness is asked, not a range: the ring passes a score of 1.2 through as an arc
        // of 1.2.
        EXPECT_TRUE(std::isfinite(ring.arc()));
        EXPECT_FALSE(strip.qualityLine().empty());
        isFinite(StatsPageModel::dayHeadline(day));
        // The current minute of the day: its first, one in the morning, its last, and two outside
        // the range 0 to 1439.
        for (const int now : {0, 600, 1439, -20, 5000}) {
            const DayTimelineModel timeline(day.minutes, 300, 14, now);
            for (const auto& bar : timeline.bars())
                EXPECT_TRUE(std::isfinite(bar.x) && std::isfinite(bar.width) && std::isfinite(bar.height));
            // Steps of 13 sample spans along the whole strip without building a text for each one.
            for (int i = 0; i < timeline.spanCount(); i += 13)
                timeline.hoverText(i, platform::Date(1796040000.0), utc);
        }
    }
}

TEST(PageBadInputTest, TheFuzzersKeptDayFilesReachEveryPage)
{
    nulva::test::ScopedEnv zone("TZ", "UTC");
    std::vector<DayLog> days;
    for (const auto& entry : std::filesystem::directory_iterator(NULVA_DAY_FILE_CORPUS)) {
        // Binary mode hands the decoder the bytes exactly as stored, with no line-end translation
        // on platforms that do it.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Files the decoder refuses are skipped; the pages only ever receive days that decoded.
        if (auto day = DayFile::decode(bytes))
            days.push_back(std::move(*day));
    }
    // Without this stop, a corpus in which nothing decodes would send an empty list on, and the
    // loop over the days would check nothing.
    ASSERT_FALSE(days.empty()) << "the corpus holds readable days too";
    showEverything(days);
}

TEST(PageBadInputTest, ExtremeCountsAndFiguresThatAreNotNumbers)
{
    nulva::test::ScopedEnv zone("TZ", "UTC");
    using fixtures::bucket;
    DayLog huge = DayLog::empty("2026-12-08");
    // The three counts overflow when added within this one minute, and the next bucket makes a sum
    // across minutes overflow as well.
    huge.minutes["540"] = bucket(most, most, most);
    huge.minutes["541"] = bucket(most, 0, 0);
    huge.slouchEpisodes = most;
    DayLog negative = DayLog::empty("2026-12-07");
    // The smallest value has no positive counterpart in 64 bits, so negating it overflows just as
    // adding two of them does.
    negative.minutes["540"] = bucket(least, 0, least);
    negative.slouchEpisodes = least;
    DayLog notNumbers = DayLog::empty("2026-12-06");
    notNumbers.minutes["540"] = bucket(100, 0, 0);
    // The count of 100 is enough for an average, so the sum alone spoils the result.
    notNumbers.minutes["540"].dropSum = noNumber;
    notNumbers.minutes["540"].peakLoad = noNumber;
    DayLog infinite = DayLog::empty("2026-12-05");
    infinite.minutes["540"] = bucket(100, 0, 0);
    infinite.minutes["540"].dropSum = inf;
    infinite.minutes["540"].peakLoad = inf;
    // A day key without a year, with minute keys that are no number, below zero, and too large for
    // a 32-bit int.
    DayLog keys = DayLog::empty("12-08");
    keys.minutes["abc"] = bucket(10, 0, 0);
    keys.minutes["-5"] = bucket(10, 0, 0);
    keys.minutes["99999999999"] = bucket(10, 0, 0);
    showEverything({huge, negative, notNumbers, infinite, keys});

    // The indexes used below follow the fixed order of the metrics: 2 is the average angle and 4
    // the peak load.
    const auto metrics = StatsPageModel::todayMetrics(StatsSummary({notNumbers}));
    EXPECT_EQ(metrics[2].value, "-") << "a drop sum that is not a number gives no angle";
    EXPECT_EQ(metrics[4].value, "-") << "nor a peak";

    // The engine's figures: a load that is not a number is fresh with an empty track; a drop
    // that is not a number hides the readout; the gauge draws nothing it cannot place.
    for (const double load : {noNumber, inf, -inf, -1.0, 1e300}) {
        // The load doubles as the weight, and the forecast takes the largest int, so all three
        // inputs are extreme at once.
        const NeckLoadCardModel card(load, NeckLoad::Forecast::aching(std::numeric_limits<int>::max()), load);
        EXPECT_TRUE(isFinite(card.forecastLine().text));
        EXPECT_TRUE(isFinite(card.accessibleLabel()));
        const LoadTrackGeometry track(load, 200);
        EXPECT_TRUE(std::isfinite(track.fillWidth()) && std::isfinite(track.knobX()));
    }
    const NeckLoadCardModel notANumber(noNumber, NeckLoad::Forecast::steady(), std::nullopt);
    EXPECT_EQ(notANumber.band(), NeckLoad::Band::fresh);
    EXPECT_DOUBLE_EQ(LoadTrackGeometry::fraction(noNumber), 0);
    for (const double drop : {noNumber, inf, -inf}) {
        // Drifting normally shows the readout, so it is the drop that hides it.
        EXPECT_FALSE(StageCardModel(PostureState::drifting, drop, 15, CalibrationStatus::idle()).showsReadout());
        // The gauge spans twice a large threshold, so an infinite one makes the span infinite too,
        // and dividing infinity by infinity is not a number.
        for (const double threshold : {noNumber, 15.0, inf}) {
            const TiltGaugeModel gauge(drop, threshold, PostureState::drifting);
            EXPECT_TRUE(std::isfinite(gauge.fillWidth(100)) && std::isfinite(gauge.markX(100)));
            EXPECT_TRUE(isFinite(gauge.dropText()) && isFinite(gauge.accessibleText()));
        }
    }
}

} // namespace
} // namespace nulva
