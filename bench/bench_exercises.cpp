#include <cstddef>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "BenchEnvironment.h"
#include "BenchPosture.h"
#include "exercises/ExerciseServices.h"
#include "exercises/ExerciseSession.h"
#include "exercises/HapticFeedback.h"
#include "exercises/HeadRig.h"
#include "exercises/HeadRigStage.h"
#include "exercises/PlayerState.h"
#include "exercises/PlayerValues.h"
#include "exercises/StageApplier.h"
#include "exercises/views/HeadStageView.h"
#include "platform/scene/SceneRenderer.h"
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

// One frame of the player's stage while the coach demonstrates the turn: the scene moved on by
// a thirtieth of a second, drawn with the samples the stage takes for a moving head, and laid
// into the window's picture through the rounded corners. still=1: a frame of the head standing
// still (the samples of that pixel ratio), as the stage draws six times a second.
void BM_PlayerStageFrame(benchmark::State& state)
{
    nulva::bench::Environment environment;
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const double ratio = width / 328.0;
    nulva::PlayerState player;
    player.routine = &nulva::Routine::neckBreak();
    player.exerciseIndex = 1;
    player.phase = nulva::ExerciseSession::Phase::moving;
    nulva::HeadRig rig(nulva::HeadFraming::figure);
    nulva::HeadRigStage stage(rig);
    nulva::StageApplier applier(stage);
    applier.update(nulva::PlayerValues::coachStage(player), false, false, true);
    platform::SceneRenderer renderer(&rig.scene(), rig.camera());
    const bool still = state.range(2) != 0;
    const int samples = still ? nulva::HeadStageView::samplesAt(ratio) : nulva::HeadStageView::movingSamples;
    const QImage mask = nulva::HeadStageView::cornerMask(QSize(width, height), ratio, 16);
    QImage window(width, height, QImage::Format_ARGB32_Premultiplied);
    window.setDevicePixelRatio(ratio);
    QImage shaped;
    for (auto _ : state) {
        environment.loop.advance(1.0 / 30);
        const double now = environment.loop.uptime();
        rig.scene().update(now);
        const platform::Image& frame = renderer.snapshot(now, width, height, samples);
        QImage shown(frame.data(), frame.width(), frame.height(), frame.bytesPerLine(),
                     QImage::Format_RGBA8888_Premultiplied);
        shown.setDevicePixelRatio(ratio);
        nulva::HeadStageView::shapeFrame(shown, mask, shaped);
        QPainter painter(&window);
        painter.drawImage(QRectF(0, 0, 328, 256), shaped);
    }
    state.counters["samples"] = samples;
}
BENCHMARK(BM_PlayerStageFrame)
    ->ArgNames({"width", "height", "still"})
    ->Args({328, 256, 0})
    ->Args({656, 512, 0})
    ->Args({328, 256, 1})
    ->Args({656, 512, 1})
    ->Unit(benchmark::kMillisecond);

// A frame of the popover's stage at ratio 2 laid into the window's pixel format through its
// rounded corners, as each drawn frame is.
void BM_ShapeStageFrame(benchmark::State& state)
{
    const QSize pixels(640, 392);
    QImage frame(pixels, QImage::Format_RGBA8888_Premultiplied);
    frame.fill(QColor(120, 140, 160, 255));
    frame.setDevicePixelRatio(2);
    const QImage mask = nulva::HeadStageView::cornerMask(pixels, 2, 10);
    QImage shaped;
    for (auto _ : state) {
        nulva::HeadStageView::shapeFrame(frame, mask, shaped);
        benchmark::DoNotOptimize(shaped.constBits());
    }
}
BENCHMARK(BM_ShapeStageFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
