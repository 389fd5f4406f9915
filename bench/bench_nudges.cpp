// The nudges' sound: synthesising the slouch chime and the spoken English cue.
#include <benchmark/benchmark.h>

#include <string>

#include "nudges/ChimeBuffer.h"
#include "platform/audio/EspeakEngine.h"

#include "bench/BenchEnvironment.h"

namespace {

using namespace nulva;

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

} // namespace
