// The nudges' work: synthesising the slouch chime and the spoken English cue; the weekly
// digest's summary of seven days in memory and its read of six day files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchDays.h"
#include "nudges/ChimeBuffer.h"
#include "nudges/WeeklyDigest.h"
#include "platform/audio/EspeakEngine.h"
#include "platform/foundation/Calendar.h"
#include "posture/DayFile.h"
#include "posture/DayLog.h"
#include "posture/HistoryStore.h"
#include "ui/style/StatsSummary.h"

#include "bench/BenchEnvironment.h"

namespace {

using namespace nulva;

const platform::Calendar utc = platform::Calendar::withTimeZone("UTC");
// A Monday noon: the digest's week has begun.
const platform::Date monday = utc.date(2026, 12, 14, 12);

// What the first tone cue of a process pays; later cues reuse the buffer.
void BM_ChimeSynthesis(benchmark::State& state)
{
    for (auto _ : state) {
        auto chime = ChimeBuffer::make();
        benchmark::DoNotOptimize(chime);
    }
}
BENCHMARK(BM_ChimeSynthesis)->Unit(benchmark::kMillisecond);

// The worker's share of a spoken slouch cue, the engine already initialised.
void BM_SpeechSynthesis(benchmark::State& state)
{
    bench::Environment environment;
    const std::string text = environment.bundle.localizedString("sound.voice.cue", "en");
    platform::EspeakEngine& engine = platform::EspeakEngine::shared();
    if (!engine.isAvailable()) {
        state.SkipWithError("espeak-ng has no data");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        auto speech = engine.synthesize(text, "English (America)", 161, 50);
        seconds = speech ? speech->duration() : 0;
        benchmark::DoNotOptimize(speech);
    }
    state.counters["speech_s"] = seconds;
}
BENCHMARK(BM_SpeechSynthesis)->Unit(benchmark::kMillisecond);

// Totals, best day, worst hour and the body text, over seven full days already read.
void BM_WeeklyDigestSummary(benchmark::State& state)
{
    bench::Environment environment;
    environment.loop.setNow(monday);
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
    bench::Environment environment;
    environment.loop.setNow(monday);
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
