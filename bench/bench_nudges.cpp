// The weekly digest's work on the main thread: the summary of seven days in memory, and the
// six earlier days read from their files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchDays.h"
#include "nudges/WeeklyDigest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/DayFile.h"
#include "posture/DayLog.h"
#include "posture/HistoryStore.h"
#include "ui/style/StatsSummary.h"

namespace {

using namespace nulva;

const platform::Calendar utc = platform::Calendar::withTimeZone("UTC");

// The string tables from the build tree, and virtual time on a Monday noon.
struct Environment {
    platform::Bundle bundle{NULVA_BENCH_RESOURCES};
    platform::Bundle* previous = platform::Bundle::setMain(&bundle);
    platform::VirtualRunLoop loop{utc.date(2026, 12, 14, 12)};
    ~Environment() { platform::Bundle::setMain(previous); }
};

// Totals, best day, worst hour and the body text, over seven full days already read.
void BM_WeeklyDigestSummary(benchmark::State& state)
{
    Environment environment;
    std::vector<DayLog> days;
    for (int i = 0; i < 7; ++i)
        days.push_back(bench::fullDay(utc.dayKey(utc.addingDays(environment.loop.now(), i - 6)), i));
    for (auto _ : state) {
        const MinuteBucket totals = StatsSummary(days).totals();
        const double tracked = double(totals.upright + totals.drifting + totals.slouching);
        const double score = double(totals.upright + totals.drifting) / tracked;
        std::string body = WeeklyDigest::summaryText(days, score, utc);
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_WeeklyDigestSummary)->Unit(benchmark::kMicrosecond);

// The six days before today from their files, as the check asks the history store for them.
void BM_WeeklyDigestReadSixDays(benchmark::State& state)
{
    Environment environment;
    char pattern[] = "/tmp/nulva-bench-history-XXXXXX";
    if (!::mkdtemp(pattern))
        std::abort();
    const std::filesystem::path folder = pattern;
    for (int daysAgo = 1; daysAgo <= 6; ++daysAgo) {
        const DayLog day = bench::fullDay(utc.dayKey(utc.addingDays(environment.loop.now(), -daysAgo)), daysAgo);
        std::ofstream(folder / (day.day + ".json")) << *DayFile::encode(day);
    }
    {
        HistoryStore history(folder, utc);
        for (auto _ : state) {
            std::vector<DayLog> days = history.recentDays(7);
            if (days.size() != 7 || days.front().minutes.size() != 1440)
                state.SkipWithError("the days were not read");
            benchmark::DoNotOptimize(days);
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WeeklyDigestReadSixDays)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
