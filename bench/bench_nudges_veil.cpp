// The screen veil: one tick of the controller (model step and show to three windows), and a
// whole repaint of a 1080p veil view at half coverage with its hint, offscreen.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "nudges/ScreenVeilController.h"
#include "nudges/VeilReadings.h"
#include "nudges/views/ScreenVeilView.h"
#include "platform/appkit/FakeScreenPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/workspace/FakeWorkspace.h"
#include "posture/MeetingMonitor.h"
#include "posture/PostureSettings.h"

namespace {

using namespace nulva;

class Readings final : public VeilReadings {
public:
    const platform::Published<PostureState>& state() const override { return m_state; }
    const platform::Published<std::optional<double>>& drop() const override { return m_drop; }
    const platform::Published<double>& load() const override { return m_load; }

private:
    platform::Published<PostureState> m_state{PostureState::slouching};
    platform::Published<std::optional<double>> m_drop{30.0};
    platform::Published<double> m_load{0.5};
};

// A window that only keeps its coverage.
class Window final : public VeilWindowPort {
public:
    void orderFront() override {}
    void orderOut() override {}
    double coverage() const override { return m_coverage; }
    void setCoverage(double coverage, VeilAnimation) override { m_coverage = coverage; }

private:
    double m_coverage = 0;
};

class Windows final : public VeilWindowFactory {
public:
    std::shared_ptr<VeilWindowPort> makeWindow(const platform::ScreenInfo&) override
    {
        return std::make_shared<Window>();
    }
};

platform::ScreenInfo screenAt(double x)
{
    const platform::Rect frame{x, 0, 1920, 1080};
    return {frame, frame};
}

void BM_VeilTick(benchmark::State& state)
{
    platform::VirtualRunLoop loop;
    platform::UserDefaults defaults;
    PostureSettings settings(defaults);
    MeetingMonitor meeting(settings, std::make_shared<platform::FakeWorkspace>());
    auto screens = std::make_shared<platform::FakeScreenPort>();
    screens->list = {screenAt(0), screenAt(1920), screenAt(3840)};
    ScreenVeilController::Ports ports;
    ports.screens = screens;
    ports.windows = std::make_shared<Windows>();
    ScreenVeilController veil(std::make_unique<Readings>(), settings, meeting, std::move(ports));
    // Past the onset, the veil up on three screens.
    for (int i = 0; i < 100; ++i) {
        loop.virtualClock().advance(0.1);
        veil.tick();
    }
    for (auto _ : state) {
        loop.virtualClock().advance(0.1);
        veil.tick();
        benchmark::DoNotOptimize(veil.model().coverage);
    }
    state.counters["coverage"] = veil.model().coverage;
    state.counters["windows"] = double(veil.windows().size());
}
BENCHMARK(BM_VeilTick);

// Offscreen Qt and the build tree's strings (for the hint), made once for the program.
void useOffscreenQt()
{
    static int argc = 1;
    static char name[] = "bench_nudges";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's own globals go first at exit.
    static QApplication* application = new QApplication(argc, argv);
    benchmark::DoNotOptimize(application);
    static platform::Bundle bundle(NULVA_BENCH_RESOURCES);
    platform::Bundle::setMain(&bundle);
}

void BM_VeilPaint1080p(benchmark::State& state)
{
    useOffscreenQt();
    ScreenVeilView view(false);
    view.resize(1920, 1080);
    view.applyCoverage(0.5, VeilAnimation{});
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // What the backing store of a translucent window does before each paint.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.paint(painter, view.rect());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_VeilPaint1080p)->Unit(benchmark::kMicrosecond);

} // namespace
