#include <cmath>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchPosture.h"
#include "platform/combine/Combine.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/DayFile.h"
#include "posture/DayLog.h"
#include "posture/MotionHub.h"
#include "posture/MotionSource.h"
#include "posture/NeckLoad.h"
#include "posture/PostureDetector.h"
#include "platform/audio/FakeAudioOutputDevices.h"
#include "platform/session/FakeSessionMonitor.h"
#include "posture/CalibrationStore.h"
#include "posture/HeadphoneRoute.h"
#include "posture/HistoryStore.h"
#include "posture/PauseController.h"
#include "posture/PostureEngine.h"
#include "posture/PostureSettings.h"
#include "posture/PresenceMonitor.h"

namespace {

// One detector update per head-motion sample: a head nodding across the threshold at 50 Hz,
// so every branch of the state machine is taken.
void BM_DetectorSample(benchmark::State& state)
{
    nulva::PostureDetector detector;
    detector.adoptBaseline(0);
    double time = 0;
    for (auto _ : state) {
        const double pitch = -20 * std::sin(time * 0.2);
        benchmark::DoNotOptimize(detector.update(pitch, time));
        time += 0.02;
    }
}
BENCHMARK(BM_DetectorSample);

// One engine tick of the neck-load model (dt = 1 s), alternating still and moving.
void BM_NeckLoadStep(benchmark::State& state)
{
    nulva::NeckLoad load;
    int tick = 0;
    for (auto _ : state) {
        const double drop = 25 * std::sin(tick * 0.01);
        load.update((tick & 8) != 0, 1.0, drop);
        benchmark::DoNotOptimize(load);
        ++tick;
    }
}
BENCHMARK(BM_NeckLoadStep);


// Saving a full day: encoding 1440 minute buckets and a routine, then replacing the file
// atomically (temporary file, fsync, rename), as the store does every minute.
void BM_HistorySaveFullDay(benchmark::State& state)
{
    nulva::DayLog day = nulva::DayLog::empty("2026-12-08");
    for (int minute = 0; minute < 1440; ++minute)
        day.minutes[std::to_string(minute)] = nulva::MinuteBucket{40, 15, 5, 317.25 + minute, 0.412};
    day.slouchEpisodes = 37;
    nulva::RoutineRecord routine;
    routine.routineID = "neckBreak";
    routine.startedAt = platform::Date(1796720700.0);
    routine.seconds = 300;
    routine.repsDone = 8;
    routine.repsTotal = 10;
    routine.exercises = 4;
    routine.loadBefore = 0.7;
    day.routines.push_back(routine);

    std::string folder = (std::filesystem::temp_directory_path() / "nulva-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path file = std::filesystem::path(folder) / "2026-12-08.json";
    for (auto _ : state) {
        const auto bytes = nulva::DayFile::encode(day);
        if (!bytes || !platform::writeFileAtomically(file, *bytes)) {
            state.SkipWithError("save failed");
            break;
        }
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(BM_HistorySaveFullDay)->Unit(benchmark::kMillisecond);

using nulva::bench::BenchMotionSource;

// The hub's work for one sample at 100 Hz with one subscriber: smoothing, the connection,
// sending on, and the attitude throttle (every fifth sample is shown).
void BM_HubIngest(benchmark::State& state)
{
    platform::VirtualRunLoop loop;
    auto source = std::make_shared<BenchMotionSource>();
    nulva::MotionHub hub(source, 0.5);
    hub.acquire();
    double pitchSum = 0;
    platform::AnyCancellable subscriber
        = hub.samples().sink([&pitchSum](const nulva::MotionSample& sample) { pitchSum += sample.attitude.pitch; });
    // A slow head movement, made beforehand so that no trigonometry is timed.
    std::vector<nulva::HeadAttitude> path(1024);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const double t = double(i) * 0.01;
        path[i] = {10 * std::sin(t), 2 * std::cos(t), 30 * std::sin(t * 0.5)};
    }
    nulva::MotionSample sample;
    sample.date = loop.now();
    double uptime = loop.uptime();
    std::size_t step = 0;
    for (auto _ : state) {
        uptime += 0.01;
        sample.uptime = uptime;
        sample.attitude = path[step++ & 1023];
        source->onSample()(sample);
    }
    benchmark::DoNotOptimize(pitchSum);
    hub.release();
}
BENCHMARK(BM_HubIngest);

// A running engine over the real services, the hub fed by hand, tracking upright at pitch 0.
class EngineBench {
public:
    explicit EngineBench(bool fileDefaults = false)
        : m_services(fileDefaults)
        , loop(m_services.loop)
        , engine(m_services.engine)
    {
        engine.start();
        loop.drain();
        send(0);
        loop.drain();
        m_services.calibration.save(nulva::HeadAttitude{0, 0, 0});
        loop.drain();
        send(0);
    }

    // One sample at the given pitch, 10 ms of sensor time after the last one.
    void send(double pitch) { sendAfter(pitch, 0.01); }
    void sendAfter(double pitch, double seconds)
    {
        m_uptime += seconds;
        m_services.send(pitch, m_uptime);
    }

private:
    nulva::bench::PostureServices m_services;
    double m_uptime = 1000;

public:
    platform::VirtualRunLoop& loop;
    nulva::PostureEngine& engine;
};

// One sample from the hub's ingest through the engine's sample path, the detector and the
// state derivation, at 100 Hz: the head sinks and rises once a minute, slouching each time.
void BM_EngineSample(benchmark::State& state)
{
    EngineBench bench;
    std::vector<double> path(6000);
    for (std::size_t i = 0; i < path.size(); ++i)
        path[i] = -(5 + 20 * std::sin(double(i) * 0.01 * 2 * 3.141592653589793 / 60));
    std::size_t step = 0;
    for (auto _ : state) {
        bench.send(path[step]);
        step = step + 1 == path.size() ? 0 : step + 1;
    }
    benchmark::DoNotOptimize(bench.engine.state().value());
    state.counters["slouches"] = double(bench.engine.recentEpisodes().value().size());
}
BENCHMARK(BM_EngineSample);

// One batch of a 250 Hz tracker, as one wake of the loop takes it: 10 samples, 4 ms apart, from
// the hub's ingest through the engine's sample path, then the turn's posted work. The same
// slow slouch as BM_EngineSample; items are samples.
void BM_HubIngestBatch(benchmark::State& state)
{
    EngineBench bench;
    std::vector<double> path(15000);
    for (std::size_t i = 0; i < path.size(); ++i)
        path[i] = -(5 + 20 * std::sin(double(i) * 0.004 * 2 * 3.141592653589793 / 60));
    constexpr int batch = 10;
    std::size_t step = 0;
    for (auto _ : state) {
        for (int k = 0; k < batch; ++k) {
            bench.sendAfter(path[step], 0.004);
            step = step + 1 == path.size() ? 0 : step + 1;
        }
        bench.loop.drain();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    benchmark::DoNotOptimize(bench.engine.state().value());
    state.counters["slouches"] = double(bench.engine.recentEpisodes().value().size());
}
BENCHMARK(BM_HubIngestBatch);

// One tracked tick a second with rollOver and the minute bucket, timed by hand so that the
// tick that saves the counters (every 30th) is reported apart:
// 0 = the other ticks, 1 = the saving tick, 2 = the saving tick with file-backed defaults.
void BM_EngineTick(benchmark::State& state)
{
    const int kind = int(state.range(0));
    EngineBench bench(kind == 2);
    // The learner recomputes once a minute; one sample more keeps that off the saving tick.
    bench.engine.learning().ingest(0, 0, 0);
    auto nextSecond = [&bench] {
        bench.loop.virtualClock().advance(1.0);
        bench.send(-3);
    };
    auto nextSaves = [&bench] { return bench.engine.ticksSinceSave() == 29; };
    for (auto _ : state) {
        // The ticks of the other kind run untimed.
        while (nextSaves() != (kind != 0)) {
            nextSecond();
            bench.engine.tick();
        }
        nextSecond();
        const auto begin = std::chrono::steady_clock::now();
        bench.engine.tick();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    if (bench.engine.state().value() != nulva::PostureState::upright)
        state.SkipWithError("not tracking");
}
BENCHMARK(BM_EngineTick)->Arg(0)->Arg(1)->Arg(2)->UseManualTime();

} // namespace
