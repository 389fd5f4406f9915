// The status item's picture through the controller: a redraw with a new head, a new ring
// round the kept head, and a refresh that keeps both; the tray picture and its ring alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <QGuiApplication>

#include "app/NulvaEnvironment.h"
#include "app/statusitem/StatusHeadRenderer.h"
#include "app/statusitem/StatusItemController.h"
#include "app/views/StatusItemImage.h"
#include "exercises/HeadMirror.h"
#include "posture/PostureSettings.h"

#include "bench/BenchApp.h"
#include "bench/BenchEnvironment.h"

namespace {

using namespace nulva;

class Tray final : public platform::StatusItemPort {
public:
    class Anchor final : public platform::AnchorSource {
    public:
        std::optional<platform::Rect> anchorFrame() const override { return platform::Rect{1200, 0, 28, 24}; }
    };

    bool hasButton() const override { return true; }
    void setImage(const platform::Image&, double) override { ++images; }
    void setToolTip(const std::string&) override {}
    void setAccessibilityLabel(const std::string&) override {}
    void setClickHandler(ClickHandler) override {}
    void setMenu(std::vector<platform::MenuEntry>) override {}
    void setMenuShowHandler(std::function<void()>) override {}
    void popUpMenu(std::vector<platform::MenuEntry>) override {}
    std::shared_ptr<const platform::AnchorSource> anchor() const override { return m_anchor; }
    void remove() override {}

    int images = 0;

private:
    std::shared_ptr<Anchor> m_anchor = std::make_shared<Anchor>();
};

class Popover final : public platform::PopoverWindowPort {
public:
    bool isShown() const override { return false; }
    platform::PopoverBehavior behavior() const override { return platform::PopoverBehavior::transient; }
    bool awaitsFocus() const override { return false; }
    void performClose() override {}
    platform::ObserverToken addDidShowObserver(Handler) override { return {}; }
    platform::ObserverToken addDidCloseObserver(Handler) override { return {}; }
    platform::ObserverToken addFocusWaitEndedObserver(Handler) override { return {}; }
    void setBehavior(platform::PopoverBehavior) override {}
    void show(const platform::Rect&) override {}
    void close() override {}
    bool hasContent() const override { return false; }
    void dropContent() override {}
    void updateAppearance() override {}
};

class Readings final : public StatusItemReadings {
public:
    const platform::Published<PostureState>& state() const override { return stateValue; }
    const platform::Published<std::optional<double>>& drop() const override { return dropValue; }
    const platform::Published<std::optional<platform::Date>>& slouchingSince() const override { return since; }
    const platform::Published<std::optional<double>>& exerciseProgress() const override { return progress; }
    std::optional<double> headWeight() const override { return 4.2; }

    platform::Published<PostureState> stateValue{PostureState::drifting};
    platform::Published<std::optional<double>> dropValue{12.0};
    platform::Published<std::optional<platform::Date>> since;
    platform::Published<std::optional<double>> progress;
};

// The controller with the real head renderer over the posture services on fakes, the
// engine's values scripted, the chip showing the angle.
struct Rig {
    Rig()
    {
        environment = std::make_unique<NulvaEnvironment>(
            bench::fakeBackends(defaults, std::filesystem::temp_directory_path() / "nulva-bench-statusitem"));
        environment->settings().setStatusText(StatusItemText::angle);

        StatusItemController::Ports ports;
        ports.item = tray;
        ports.popover = std::make_shared<Popover>();
        ports.composeImage = [this](const platform::Image& head, double scale,
                                    const std::optional<StatusValueChip>& chip, const StatusBadgeMode& badge) {
            ++composites;
            return StatusItemImage::compose(head, scale, chip, badge);
        };
        StatusItemController::Seams seams;
        seams.readings = readings;
        controller = std::make_unique<StatusItemController>(*environment, std::move(ports), std::move(seams));
        bench.loop.drain();
    }
    ~Rig()
    {
        controller.reset();
        environment.reset();
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::temp_directory_path() / "nulva-bench-statusitem", ignored);
    }

    bench::Environment bench;
    platform::UserDefaults defaults;
    std::unique_ptr<NulvaEnvironment> environment;
    std::shared_ptr<Tray> tray = std::make_shared<Tray>();
    std::shared_ptr<Readings> readings = std::make_shared<Readings>();
    std::unique_ptr<StatusItemController> controller;
    int composites = 0;
};

// The i-th pose of a moving head: each a turn of a degree or more from the one before.
HeadPose movingPose(int i)
{
    const double t = i * 0.05;
    HeadPose pose;
    pose.pitch = -10 + 8 * std::sin(t);
    pose.roll = 6 * std::sin(t * 0.7);
    pose.yaw = 15 * std::sin(t * 0.3) + (i % 2 ? -2 : 2);
    return pose;
}

// A new pose and drop each time: pose, 84 × 84 snapshot with 4 samples, disc, ring, arc and the
// chip composite, as the tray gets it.
void BM_StatusItemRedraw(benchmark::State& state)
{
    Rig rig;
    int i = 0;
    const int before = rig.tray->images;
    for (auto _ : state) {
        const double t = i * 0.05;
        rig.environment->mirror().pose() = movingPose(i++);
        rig.readings->dropValue = 10 + 9 * std::sin(t);
        rig.controller->refresh(false);
    }
    if (rig.tray->images - before != i)
        state.SkipWithError("a redraw kept its head");
    if (rig.composites == 0)
        state.SkipWithError("no chip composite");
}
BENCHMARK(BM_StatusItemRedraw)->Unit(benchmark::kMillisecond);

// The drop moves the ring by a step each time, the head within a degree: the ring is laid
// round the kept head (disc, ring, arc and the chip composite), no snapshot.
void BM_StatusItemRingStep(benchmark::State& state)
{
    Rig rig;
    HeadPose still;
    still.pitch = -10;
    rig.environment->mirror().pose() = still;
    rig.controller->refresh(true);
    const int before = rig.tray->images;
    int i = 0;
    for (auto _ : state) {
        HeadPose pose;
        pose.pitch = -10 + (i % 2 ? 0.4 : -0.4);
        rig.environment->mirror().pose() = pose;
        // 0.6 degrees is one step of 1/50 at the default threshold.
        rig.readings->dropValue = 6 + 0.6 * (i++ % 20);
        rig.controller->refresh(false);
    }
    if (rig.tray->images - before != i)
        state.SkipWithError("a ring step drew no picture");
}
BENCHMARK(BM_StatusItemRingStep)->Unit(benchmark::kMillisecond);

// Head jitter under a degree and the same value: the cached head and picture stay, the label and
// tooltip are worked out and compared.
void BM_StatusItemRefreshCached(benchmark::State& state)
{
    Rig rig;
    HeadPose still;
    still.pitch = -10;
    rig.environment->mirror().pose() = still;
    rig.controller->refresh(true);
    const int before = rig.tray->images;
    int i = 0;
    for (auto _ : state) {
        HeadPose pose;
        pose.pitch = -10 + (i++ % 2 ? 0.4 : -0.4);
        rig.environment->mirror().pose() = pose;
        rig.controller->refresh(false);
    }
    if (rig.tray->images != before)
        state.SkipWithError("a cached refresh drew");
}
BENCHMARK(BM_StatusItemRefreshCached)->Unit(benchmark::kMicrosecond);

// The tray picture alone, as a moving head gives it: a turn of a degree or more each time and a
// new fill, the 84 × 84 snapshot with 4 samples and the disc, ring and arc round it.
void BM_TrayPicture(benchmark::State& state)
{
    bench::Environment environment;
    StatusHeadRenderer renderer(3);
    int i = 0;
    for (auto _ : state) {
        const double fill = 0.5 + 0.45 * std::sin(i * 0.05);
        const auto& image = renderer.render(movingPose(i++), {fill, StatusHeadRenderer::tint(fill), false, false});
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_TrayPicture)->Unit(benchmark::kMicrosecond);

// A ring step round the kept head, as a still head's noise gives it: disc, ring and arc only.
void BM_TrayRingStep(benchmark::State& state)
{
    bench::Environment environment;
    StatusHeadRenderer renderer(3);
    renderer.render(HeadPose{-10, 0, 0, 0, 0, std::nullopt}, {0.3, StatusHeadRenderer::tint(0.3), false, false});
    int i = 0;
    for (auto _ : state) {
        const double fill = 0.3 + 0.02 * (i++ % 20);
        const auto& image = renderer.recompose({fill, StatusHeadRenderer::tint(fill), false, false});
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_TrayRingStep)->Unit(benchmark::kMicrosecond);

} // namespace

// The chip's font needs an application object; nothing is shown.
int main(int argc, char** argv)
{
    return nulva::bench::runWithApplication<QGuiApplication>(argc, argv);
}
