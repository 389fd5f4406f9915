// The widget program's work per entry: the snapshot file read, checked and decoded, and the
// medium layout painted at twice the size (offscreen Qt for the fonts).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/IsoDate.h"
#include "platform/widgetkit/WidgetContainer.h"
#include "widget/NulvaWidgetProvider.h"
#include "widget/views/WidgetPainter.h"

namespace {

using namespace nulva;

// The folder, snapshot, provider and image are made once, ahead of the timed loop; each pass makes
// a new entry from the provider and paints it over the same image.
void BM_WidgetEntryRender(benchmark::State& state)
{
    // The process id keeps two runs at the same time from writing to, or removing, each other's
    // folder.
    const auto folder = std::filesystem::temp_directory_path() / ("nulva-bench-entry-" + std::to_string(::getpid()));
    const std::string snapshot =
        R"({"validUntil":"2030-01-01T00:00:00Z","score":0.5833333333333334,"scoreText":"58%",)"
        R"("headline":"Room to improve","load":0.4213,"loadText":"42%","loadBand":1,"loadBandTitle":"Building",)"
        R"("strip":[1,1,1,2,1,1,0,0,1,1,1,1,2,3,1,1,1,1,1,2,1,1,0,1,1,1,2,2,1,1,1,3],"todayLabel":"Today",)"
        R"("loadLabel":"Neck load"})";
    if (!platform::WidgetContainer::writeSnapshot(folder, snapshot))
        std::abort();
    const NulvaWidgetProvider provider(folder);
    // A fixed time, years before the snapshot's validUntil, so the result doesn't depend on the
    // day of the run.
    const platform::Date now = *platform::IsoDate::parse("2026-12-10T14:00:00Z");
    const auto size = WidgetFamilies::size(WidgetFamily::systemMedium);
    // Twice the points in pixels with a ratio of 2: the painter still works in points, so the
    // rectangle below takes the undoubled size.
    QImage image(int(size.width * 2), int(size.height * 2), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        const NulvaWidgetEntry entry = provider.makeEntry(now);
        // Any other state would time a different picture, so the run stops instead.
        if (entry.state.kind() != NulvaWidgetState::Kind::ready)
            std::abort();
        QPainter painter(&image);
        paintWidget(painter, QRectF(0, 0, size.width, size.height), entry, WidgetFamily::systemMedium,
                    WidgetAppearance::light);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WidgetEntryRender)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    platform::Bundle bundle(NULVA_BENCH_WIDGET_RESOURCES);
    platform::Bundle::setMain(&bundle);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
