#include <cstddef>

#include <benchmark/benchmark.h>

#include "BenchPosture.h"
#include "exercises/ExerciseServices.h"
#include "exercises/ExerciseSession.h"
#include "exercises/HapticFeedback.h"
#include "tests/exercises/ExerciseFakes.h"

namespace {

// One 0.1 s tick and one sample of a measured hold: the judge, the hold progress and the
// publications, seen by one subscriber. The engine is not running, so that only the
// session's own work is timed, and the hold is endless, so that it never completes.
void BM_SessionTick(benchmark::State& state)
{
    nulva::bench::PostureServices posture;
    nulva::test::RecordingSpeech speech;
    nulva::test::RecordingBreaks breaks;
    nulva::NoHapticFeedback haptics;
    const nulva::ExerciseServices services{posture.loop, posture.hub, posture.calibration, posture.engine,
        posture.history, breaks, speech, haptics, posture.settings, nullptr};
    posture.calibration.save(nulva::HeadAttitude{0, 0, 0});
    posture.hub.acquire();
    auto send = [&posture](double pitch) { posture.send(pitch, posture.loop.uptime()); };
    send(0);
    posture.loop.drain();

    nulva::Exercise exercise{"lookDownUp", {{nulva::StepTarget::down(25), 1e9, "cue.lookDown"}},
        nulva::Exercise::Demo::front, "arrow.up.and.down"};
    nulva::ExerciseSession session(nulva::Routine{"neckBreak", {exercise}, "figure.cooldown"}, services);
    std::size_t changes = 0;
    platform::AnyCancellable subscriber = session.changes().sink([&changes](const platform::Unit&) { ++changes; });
    session.startSession();
    for (int i = 0; i < 40; ++i) { // the countdown and the centring, head at rest
        posture.loop.advance(0.1);
        send(0);
    }
    for (int i = 0; i < 10; ++i) {
        posture.loop.advance(0.1);
        send(-40);
    }
    if (session.phase().value() != nulva::ExerciseSession::Phase::holding) {
        state.SkipWithError("the session is not holding");
        return;
    }
    const std::size_t before = changes;
    for (auto _ : state) {
        posture.loop.advance(0.1);
        send(-40);
    }
    benchmark::DoNotOptimize(session.holdProgress().value());
    state.counters["changes"] = benchmark::Counter(double(changes - before), benchmark::Counter::kAvgIterations);
    session.stopSession(false);
    posture.hub.release();
}
BENCHMARK(BM_SessionTick);

} // namespace

BENCHMARK_MAIN();
