// The widget bridge: a full day's snapshot made, encoded and the reload decided, as every
// publish does; and the atomic write with fsync that a changed snapshot costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "BenchEnvironment.h"
#include "nudges/WidgetBridge.h"
#include "nudges/WidgetCenter.h"
#include "platform/foundation/Calendar.h"
#include "platform/widgetkit/WidgetContainer.h"

namespace {

using namespace nulva;

struct NoWidgets final : WidgetCenter {
    void removeSnapshotFile() override {}
    void reloadTimelines(const std::string&) override {}
};

// Every minute of the day until 23:59 counted, a mix of states.
DayLog fullDay()
{
    DayLog day = DayLog::empty("2026-12-10");
    for (int minute = 0; minute < 1440; ++minute) {
        MinuteBucket& bucket = day.minutes[std::to_string(minute)];
        bucket.upright = 40 + minute % 11;
        bucket.drifting = minute * 7 % 9;
        bucket.slouching = 60 - bucket.upright - bucket.drifting;
    }
    return day;
}

// A bridge over a full day in Berlin, writing into a scratch folder.
struct BridgeBench {
    bench::Environment environment;
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("nulva-bench-widget-" + std::to_string(::getpid()));
    platform::Published<double> load{0.42};
    platform::Published<DayLog> today{fullDay()};
    platform::Published<std::string> language{"en"};
    NoWidgets widgets;
    WidgetBridge bridge{WidgetBridge::Sources{load, today, language.publisher()}, widgets,
                        WidgetBridge::Options{folder, {}, [] { return platform::Calendar::withTimeZone("Europe/Berlin"); }}};
    platform::Date now = platform::Calendar::withTimeZone("Europe/Berlin").date(2026, 12, 10, 23, 59, 30);

    ~BridgeBench() { std::filesystem::remove_all(folder); }
};

void BM_WidgetSnapshotMake(benchmark::State& state)
{
    BridgeBench bench;
    const WidgetSnapshot previous = bench.bridge.makeSnapshot(bench.now - 60);
    for (auto _ : state) {
        const WidgetSnapshot snapshot = bench.bridge.makeSnapshot(bench.now);
        const auto encoded = WidgetSnapshot::encode(snapshot);
        if (!encoded)
            std::abort();
        benchmark::DoNotOptimize(WidgetBridge::needsReload(previous, snapshot));
        benchmark::DoNotOptimize(encoded->size());
    }
}
BENCHMARK(BM_WidgetSnapshotMake)->Unit(benchmark::kMicrosecond);

void BM_WidgetSnapshotWrite(benchmark::State& state)
{
    BridgeBench bench;
    const auto encoded = WidgetSnapshot::encode(bench.bridge.makeSnapshot(bench.now));
    for (auto _ : state) {
        if (!platform::WidgetContainer::writeSnapshot(bench.folder, *encoded))
            std::abort();
    }
}
// Mostly waiting for the disk: wall time is the figure, CPU time beside it.
BENCHMARK(BM_WidgetSnapshotWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
