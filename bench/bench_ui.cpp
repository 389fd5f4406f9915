// The statistics maths and the formatters the popover's pages call on every rebuild; the
// pages themselves in bench_pages.cpp.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

#include "bench/BenchApp.h"
#include "bench/BenchDays.h"
#include "platform/foundation/Date.h"
#include "posture/DayFile.h"
#include "posture/DayLog.h"
#include "ui/style/DayTimelineMath.h"
#include "ui/style/Formatting.h"
#include "ui/style/StatsSummary.h"

namespace {

using namespace nulva;

// A full day as its file holds it.
std::string fullDayFile(int index)
{
    const auto encoded = DayFile::encode(bench::fullDay("2026-12-" + std::to_string(10 + index % 20), index));
    if (!encoded)
        std::abort();
    return *encoded;
}

DayLog decoded(const std::string& file)
{
    auto day = DayFile::decode(file);
    if (!day)
        std::abort();
    return std::move(*day);
}

// A month's summary made over freshly read days (as the page gets them from the history
// store) and its six figures. Reading the files is not timed.
void BM_MonthStats(benchmark::State& state)
{
    std::vector<std::string> files;
    for (int i = 0; i < 31; ++i)
        files.push_back(fullDayFile(i));
    for (auto _ : state) {
        std::vector<DayLog> days;
        for (const std::string& file : files)
            days.push_back(decoded(file));
        const auto begin = std::chrono::steady_clock::now();
        const StatsSummary summary(std::move(days));
        benchmark::DoNotOptimize(summary.totals());
        benchmark::DoNotOptimize(summary.bestDay());
        benchmark::DoNotOptimize(summary.streak());
        benchmark::DoNotOptimize(summary.breaks());
        benchmark::DoNotOptimize(summary.hourShares());
        benchmark::DoNotOptimize(summary.worstHour());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
}
BENCHMARK(BM_MonthStats)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_DaySegments(benchmark::State& state)
{
    const DayLog day = decoded(fullDayFile(0));
    const int count = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(DayTimelineMath::segments(day.minutes, count, 1439));
}
BENCHMARK(BM_DaySegments)->Arg(100)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_HourLabels(benchmark::State& state)
{
    const platform::Date monday(1796457600.0); // 2026-12-07
    for (auto _ : state) {
        for (int hour = 0; hour < 24; ++hour)
            benchmark::DoNotOptimize(formatHourLabel(hour));
        for (int day = 0; day < 7; ++day)
            benchmark::DoNotOptimize(formatWeekdayShort(monday + day * 86400.0));
    }
}
BENCHMARK(BM_HourLabels)->Unit(benchmark::kMillisecond);

} // namespace

// The pages' benchmarks draw widgets: an application on the offscreen platform.
int main(int argc, char** argv)
{
    return nulva::bench::runWithApplication<QApplication>(argc, argv);
}
