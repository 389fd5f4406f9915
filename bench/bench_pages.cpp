// The popover's pages: the month of the statistics page loaded as the page loads it, and the
// whole home page painted. Run in bench_ui, whose main makes the (offscreen) application.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include "app/NulvaEnvironment.h"
#include "bench/BenchApp.h"
#include "bench/BenchDays.h"
#include "bench/BenchEnvironment.h"
#include "exercises/HeadMirror.h"
#include "exercises/views/HeadStageView.h"
#include "nudges/PopoverRouter.h"
#include "platform/foundation/UserDefaults.h"
#include "posture/DayFile.h"
#include "posture/HistoryStore.h"
#include "posture/PostureEngine.h"
#include "pages/SettingsPresenting.h"
#include "pages/views/HomeView.h"
#include "pages/views/StageCard.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/Theme.h"

namespace {

using namespace nulva;

// 2026-12-08 10:00 UTC.
const platform::Date benchNow(1796724000.0);

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A folder of day files of its own, gone afterwards.
struct DayFolder {
    explicit DayFolder(const char* name)
        : path(std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path);
    }
    ~DayFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // Full days for the days before the one of now (back days), and today when asked.
    void writeFullDays(const platform::Calendar& calendar, int back, bool today)
    {
        for (int k = today ? 0 : 1; k <= back; ++k) {
            const std::string key = calendar.dayKey(calendar.addingDays(benchNow, -k));
            const auto bytes = DayFile::encode(bench::fullDay(key, k));
            if (!bytes)
                std::abort();
            std::ofstream(path / (key + ".json"), std::ios::binary) << *bytes;
        }
    }
    std::filesystem::path path;
};

// A store over 29 full day files before today, as a month's statistics find them.
struct MonthOfFiles {
    MonthOfFiles()
    {
        bench.loop.setNow(benchNow);
        folder.writeFullDays(utc, 29, false);
    }
    bench::Environment bench;
    platform::Calendar utc = platform::Calendar::withTimeZone("UTC");
    DayFolder folder{"nulva-bench-month"};
    HistoryStore store{folder.path, utc};
};

// recentDays(30) as the month view loads it: the six days the store keeps in memory taken
// from there, the other 23 read and decoded on the store's worker, the list handed back on
// the main loop. The time is the main thread's CPU time (the call and the hand-back);
// wall_ms the wait until the list arrives.
void BM_MonthLoad(benchmark::State& state)
{
    MonthOfFiles month;
    double wall = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        double main = threadSeconds();
        bool done = false;
        std::vector<DayLog> days;
        month.store.recentDaysInBackground(30, [&](std::vector<DayLog> loaded) {
            days = std::move(loaded);
            done = true;
        });
        main = threadSeconds() - main;
        while (!done) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            const double turn = threadSeconds();
            month.bench.loop.drain();
            main += threadSeconds() - turn;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (days.size() != 30 || days.front().minutes.size() != 1440)
            std::abort();
        state.SetIterationTime(main);
    }
    state.counters["wall_ms"] = benchmark::Counter(wall * 1000 / double(state.iterations()));
}
BENCHMARK(BM_MonthLoad)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// The same month read at once on the main thread, as recentDays does: what the month view
// would cost without the worker.
void BM_MonthLoadOnTheMainThread(benchmark::State& state)
{
    MonthOfFiles month;
    for (auto _ : state) {
        if (month.store.recentDays(30).size() != 30)
            std::abort();
    }
}
BENCHMARK(BM_MonthLoadOnTheMainThread)->Iterations(30)->Unit(benchmark::kMillisecond);

class NoSettings final : public SettingsPresenting {
public:
    bool hasWindow() const override { return false; }
    void closeWindow() override {}
    void show(SettingsTab) override {}
};

// The whole home page, 360 wide at device pixel ratio 2, over a full seeded day and a
// neck-load card, painted into an image as the window system would have it drawn. The head
// stage draws the last frame it rendered (rendered once before, at the window's ratio:
// stage_ratio), as it does whenever the page repaints without the head having moved.
void BM_HomePagePaint(benchmark::State& state)
{
    bench::Environment bench;
    bench.loop.setNow(benchNow);
    AccessibilityOptions::shared().reduceMotion = true;
    const auto utc = platform::Calendar::withTimeZone("UTC");
    DayFolder folder("nulva-bench-home");
    folder.writeFullDays(utc, 0, true);
    platform::UserDefaults defaults;
    NulvaEnvironment::Backends backends = bench::fakeBackends(defaults, folder.path);
    backends.historyCalendar = utc;
    auto environment = std::make_unique<NulvaEnvironment>(std::move(backends));
    environment->engine().neck().load = 0.46;
    environment->engine().publishLoad(true);
    bench.loop.drain();

    NoSettings settings;
    PopoverRouter router(environment->exercises());
    auto home = std::make_unique<HomeView>(
        HomeServices{environment->engine(), environment->calibrator(), environment->hub(), environment->pause(),
                     environment->breaks(), environment->history(), environment->settings(), environment->mirror(),
                     router, settings, [] {}},
        nullptr);
    home->setFixedWidth(360);
    home->show();
    home->resize(360, home->heightForWidth(360));
    HeadStageView* stage = home->stageCard()->stageView();
    for (int step = 0; step < 200 && stage->frameCount() == 0; ++step) {
        QCoreApplication::processEvents();
        bench.loop.advance(0.05);
    }
    if (stage->shapedFrame().isNull())
        std::abort();
    QImage image(home->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        image.fill(Theme::color(ThemeColor::background, false));
        home->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["height"] = home->height();
    state.counters["stage_ratio"] = stage->shapedFrame().devicePixelRatio();
    home.reset();
    environment.reset();
    AccessibilityOptions::shared().reduceMotion = false;
}
BENCHMARK(BM_HomePagePaint)->Unit(benchmark::kMillisecond);

} // namespace
