// The 3-D head's hot paths: the menu-bar snapshot, a coach frame and posing the head.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "exercises/HeadRig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/scene/SceneRenderer.h"
#include "platform/scene/Transaction.h"

#include "bench/BenchEnvironment.h"

namespace {

using namespace nulva;

using bench::Environment;

HeadPose wobble(int i)
{
    const double t = i * 0.05;
    return HeadPose{-10 + 8 * std::sin(t), 6 * std::sin(t * 0.7), 15 * std::sin(t * 0.3), 0, 0, std::nullopt};
}

// What the status item does for each picture: tint, pose without animation, snapshot.
void BM_HeadSnapshot84(benchmark::State& state)
{
    Environment environment;
    HeadRig rig(HeadFraming::head);
    rig.setView(HeadCamera::profile);
    rig.placeCamera();
    rig.setBackdrop(HeadBackdrop::menuBar, false);
    rig.setBreathing(false);
    platform::SceneRenderer renderer(&rig.scene(), rig.camera());
    int i = 0;
    for (auto _ : state) {
        rig.setTint(HeadTint::upright, false, false, false);
        {
            platform::Transaction transaction(0, platform::TimingFunction::easeOut());
            const HeadPose pose = wobble(i++);
            rig.live().apply(pose);
            rig.live().applyShoulders(pose);
        }
        const auto& image = renderer.snapshot(environment.loop.uptime(), 84, 84, 4);
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["triangles"] = double(renderer.statistics().trianglesDrawn);
    state.counters["samples"] = double(renderer.statistics().samplesCovered);
    state.counters["culled"] = double(renderer.statistics().meshesCulled);
}
BENCHMARK(BM_HeadSnapshot84)->Unit(benchmark::kMillisecond);

// One frame of the exercise player's stage: breathing and a demonstration running.
void BM_CoachFrame(benchmark::State& state)
{
    Environment environment;
    HeadRig rig(HeadFraming::figure);
    rig.setView(HeadCamera::threeQuarter);
    rig.placeCamera();
    rig.setTint(HeadTint::upright, false, false, false);
    rig.setBackdrop(HeadBackdrop::background, false);
    rig.setBreathing(true);
    rig.play({CoachMove{{0, 0, 40, 0, 0, std::nullopt}, 1.1, 1.8}, CoachMove{HeadPose::zero(), 0.9, 0.6}});
    platform::SceneRenderer renderer(&rig.scene(), rig.camera());
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    for (auto _ : state) {
        environment.loop.advance(1.0 / 30);
        const double now = environment.loop.uptime();
        rig.scene().update(now);
        const auto& image = renderer.snapshot(now, width, height, 4);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_CoachFrame)->Name("BM_CoachFrame320")->Args({320, 320})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoachFrame)->Name("BM_CoachFrame656x512")->Args({656, 512})->Unit(benchmark::kMillisecond);

// One frame of the popover's stage card: the figure in profile on the elevated backdrop,
// breathing, the head gliding to a new pose of the wearer each frame; width x height pixels
// (the card at device-pixel ratio 1 and 2) with the samples the view takes (1 while the head
// moves, 4 standing still at ratio 1).
void BM_StageFrame(benchmark::State& state)
{
    Environment environment;
    HeadRig rig(HeadFraming::figure);
    rig.setView(HeadCamera::profile);
    rig.placeCamera();
    rig.setTint(HeadTint::drifting, false, false, false);
    rig.setBackdrop(HeadBackdrop::elevated, false);
    rig.setBreathing(true);
    platform::SceneRenderer renderer(&rig.scene(), rig.camera());
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const int samples = int(state.range(2));
    int i = 0;
    for (auto _ : state) {
        {
            platform::Transaction transaction(0.08, platform::TimingFunction::easeOut());
            const HeadPose pose = wobble(i++);
            rig.live().apply(pose);
            rig.live().applyShoulders(pose);
        }
        environment.loop.advance(1.0 / 24);
        const double now = environment.loop.uptime();
        rig.scene().update(now);
        const auto& image = renderer.snapshot(now, width, height, samples);
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["triangles"] = double(renderer.statistics().trianglesDrawn);
}
BENCHMARK(BM_StageFrame)->Name("BM_StageFrame344x196")->Args({344, 196, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageFrame)->Name("BM_StageFrame344x196Still")->Args({344, 196, 4})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageFrame)->Name("BM_StageFrame688x392")->Args({688, 392, 1})->Unit(benchmark::kMillisecond);

void BM_HeadApply(benchmark::State& state)
{
    Environment environment;
    HeadRig rig(HeadFraming::figure);
    int i = 0;
    for (auto _ : state) {
        HeadPose pose = wobble(i++);
        pose.tuck = 0.5;
        pose.shoulderLift = 0.3;
        rig.live().apply(pose);
        rig.live().applyShoulders(pose);
    }
}
BENCHMARK(BM_HeadApply)->Unit(benchmark::kMicrosecond);

} // namespace
