#include <memory>

#include <benchmark/benchmark.h>

#include "platform/foundation/WorkerPool.h"
#include "services/RemoteConfig.h"
#include "services/Telemetry.h"

namespace {

using namespace ravozozerir;

// A backend that answers at once, so only the caller's side and the pool's hand-off count.
class DiscardingTransport final : public platform::HttpTransport {
public:
    platform::TransportOutcome perform(const platform::HttpRequest&, const std::atomic<bool>*) override
    {
        platform::TransportOutcome outcome;
        outcome.kind = platform::TransportOutcome::Kind::response;
        outcome.response.status = 200;
        return outcome;
    }
};

AppConfig benchConfig()
{
    return AppConfig("nulva", "studio.quorvale.Nulva", "Nulva", "1.4", "27", "s", "https://quorvale.studio",
                     std::nullopt, std::nullopt, DistributionChannel::direct);
}

std::unique_ptr<RemoteConfig> idleRemoteConfig()
{
    RemoteConfig::Dependencies dependencies;
    dependencies.executor = std::make_shared<platform::InlineExecutor>();
    dependencies.session = std::make_shared<DiscardingTransport>();
    return std::make_unique<RemoteConfig>(std::move(dependencies));
}

// One event with three properties on the caller's thread: the remote flag, serialising the
// five-member body, building the request and handing it to the pool.
void BM_TelemetryTrack(benchmark::State& state)
{
    const auto remote = idleRemoteConfig();
    auto pool = std::make_shared<platform::WorkerPool>(2, "bench-telemetry");
    Telemetry::Dependencies dependencies;
    dependencies.executor = pool;
    dependencies.session = std::make_shared<DiscardingTransport>();
    dependencies.remoteSnapshot = [&remote] { return remote->snapshot(); };
    dependencies.installId = [](const std::string&) { return std::string("3f2c7d9e-5a41-4b8e-9c0d-2e6f1a7b8c9d"); };
    Telemetry telemetry(std::move(dependencies));
    telemetry.configure(benchConfig());

    const TelemetryProperties properties{{"routine", "neck-release"}, {"timedOnly", true}, {"reps", 12}};
    for (auto _ : state)
        telemetry.track("routine.start", properties);
    // Outside the timed loop: let the pool drain before it goes.
    pool->waitUntilIdle(60);
}
BENCHMARK(BM_TelemetryTrack);

// The synchronous read every event and review-prompt check makes.
void BM_RemoteConfigSnapshot(benchmark::State& state)
{
    const auto remote = idleRemoteConfig();
    for (auto _ : state)
        benchmark::DoNotOptimize(remote->snapshot());
}
BENCHMARK(BM_RemoteConfigSnapshot);

} // namespace
