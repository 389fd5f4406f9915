// The status item's picture: a redraw with a new head.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/statusitem/StatusHeadRenderer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/VirtualRunLoop.h"

#include "bench/BenchEnvironment.h"

namespace {

using namespace nulva;

using bench::Environment;

// Pose, 84 × 84 snapshot with 4 samples, disc, ring and arc. The chip composite is not here yet.
void BM_StatusItemRedraw(benchmark::State& state)
{
    Environment environment;
    StatusHeadRenderer renderer(3);
    if (!renderer.hasHead())
        state.SkipWithError("head model missing from the build tree");
    int i = 0;
    for (auto _ : state) {
        const double t = i++ * 0.05;
        const HeadPose pose{-10 + 8 * std::sin(t), 6 * std::sin(t * 0.7), 15 * std::sin(t * 0.3), 0, 0, std::nullopt};
        const double fill = 0.5 + 0.5 * std::sin(t);
        const auto& image = renderer.render(pose, {fill, StatusHeadRenderer::tint(fill), false, false});
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_StatusItemRedraw)->Unit(benchmark::kMillisecond);

} // namespace
