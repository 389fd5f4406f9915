#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>

#include "app/BreakScheduling.h"
#include "exercises/ExerciseServices.h"
#include "exercises/ExerciseSession.h"
#include "exercises/HapticFeedback.h"
#include "nudges/CueSpeaking.h"
#include "platform/audio/FakeAudioOutputDevices.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/session/FakeSessionMonitor.h"
#include "posture/CalibrationStore.h"
#include "posture/HeadphoneRoute.h"
#include "posture/HistoryStore.h"
#include "posture/MotionHub.h"
#include "posture/MotionSource.h"
#include "posture/PauseController.h"
#include "posture/PostureEngine.h"
#include "posture/PostureSettings.h"
#include "posture/PresenceMonitor.h"

namespace {

// A no-op sensor: the benchmark hands samples to the hub itself.
class BenchMotionSource final : public nulva::MotionSource {
public:
    const SampleHandler& onSample() const override { return m_onSample; }
    void setOnSample(SampleHandler handler) override { m_onSample = std::move(handler); }
    const ConnectionHandler& onConnectionChange() const override { return m_onConnectionChange; }
    void setOnConnectionChange(ConnectionHandler handler) override { m_onConnectionChange = std::move(handler); }
    nulva::MotionAuthorization authorization() const override { return nulva::MotionAuthorization::authorized; }
    void start() override {}
    void stop() override {}
    void restart() override {}
    nulva::MotionAuthorization refreshAuthorization() override { return nulva::MotionAuthorization::authorized; }

private:
    SampleHandler m_onSample;
    ConnectionHandler m_onConnectionChange;
};

class SilentSpeech final : public nulva::CueSpeaking {
public:
    void speak(const std::string&) override {}
    void stop(nulva::SpeechBoundary) override {}
};

class IdleBreaks final : public nulva::BreakScheduling {
public:
    void start() override {}
    void cancelSubscriptions() override {}
    bool isDue() const override { return false; }
    void setDue(bool) override {}
    void setSnoozedUntil(platform::Date) override {}
    void recordBreakTaken() override {}
};

// The posture services a session works with, over platform fakes; the engine is not running,
// so that only the session's own work is timed.
class SessionBench {
public:
    SessionBench()
        : m_folder(makeFolder())
        , m_source(std::make_shared<BenchMotionSource>())
        , m_settings(m_defaults)
        , m_hub(m_source)
        , m_calibration(m_defaults)
        , m_presence(std::make_shared<platform::FakeSessionMonitor>())
        , m_pause(m_defaults)
        , m_history(m_folder / "History", platform::Calendar::withTimeZone("UTC"))
        , m_route(std::make_shared<platform::FakeAudioOutputDevices>())
        , m_engine(m_hub, m_settings, m_calibration, m_presence, m_pause, m_history, m_route)
        , services{loop, m_hub, m_calibration, m_engine, m_history, m_breaks, m_speech, m_haptics, m_settings, nullptr}
    {
        m_calibration.save(nulva::HeadAttitude{0, 0, 0});
        m_hub.acquire();
        send(0);
        loop.drain();
    }
    ~SessionBench()
    {
        m_hub.release();
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    // One sample at the given pitch, stamped with the loop's uptime.
    void send(double pitch)
    {
        m_source->onSample()(nulva::MotionSample{{pitch, 0, 0}, loop.now(), loop.uptime()});
    }

    platform::VirtualRunLoop loop;

private:
    static std::filesystem::path makeFolder()
    {
        std::string folder = (std::filesystem::temp_directory_path() / "nulva-bench-XXXXXX").string();
        if (!::mkdtemp(folder.data()))
            return std::filesystem::temp_directory_path();
        return folder;
    }

    std::filesystem::path m_folder;
    platform::UserDefaults m_defaults;
    std::shared_ptr<BenchMotionSource> m_source;
    nulva::PostureSettings m_settings;
    nulva::MotionHub m_hub;
    nulva::CalibrationStore m_calibration;
    nulva::PresenceMonitor m_presence;
    nulva::PauseController m_pause;
    nulva::HistoryStore m_history;
    nulva::HeadphoneRoute m_route;
    nulva::PostureEngine m_engine;
    SilentSpeech m_speech;
    IdleBreaks m_breaks;
    nulva::NoHapticFeedback m_haptics;

public:
    nulva::ExerciseServices services;
};

// One 0.1 s tick and one sample of a measured hold: the judge, the hold progress and the
// publications, seen by one subscriber. The hold is made endless so that it never completes.
void BM_SessionTick(benchmark::State& state)
{
    SessionBench bench;
    nulva::Exercise exercise{"lookDownUp", {{nulva::StepTarget::down(25), 1e9, "cue.lookDown"}},
        nulva::Exercise::Demo::front, "arrow.up.and.down"};
    nulva::ExerciseSession session(nulva::Routine{"neckBreak", {exercise}, "figure.cooldown"}, bench.services);
    std::size_t changes = 0;
    platform::AnyCancellable subscriber = session.changes().sink([&changes](const platform::Unit&) { ++changes; });
    session.startSession();
    for (int i = 0; i < 40; ++i) { // the countdown and the centring, head at rest
        bench.loop.advance(0.1);
        bench.send(0);
    }
    for (int i = 0; i < 10; ++i) {
        bench.loop.advance(0.1);
        bench.send(-40);
    }
    if (session.phase().value() != nulva::ExerciseSession::Phase::holding) {
        state.SkipWithError("the session is not holding");
        return;
    }
    const std::size_t before = changes;
    for (auto _ : state) {
        bench.loop.advance(0.1);
        bench.send(-40);
    }
    benchmark::DoNotOptimize(session.holdProgress().value());
    state.counters["changes"] = benchmark::Counter(double(changes - before), benchmark::Counter::kAvgIterations);
    session.stopSession(false);
}
BENCHMARK(BM_SessionTick);

} // namespace

BENCHMARK_MAIN();
