#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nudges/ScreenVeilController.h"
#include "nudges/VeilReadings.h"
#include "nudges/VeilWindowPort.h"
#include "platform/appkit/FakeScreenPort.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/workspace/FakeWorkspace.h"
#include "posture/MeetingMonitor.h"
#include "posture/PostureSettings.h"
#include "posture/TelemetrySink.h"

namespace nulva::test {

// Posture values the test sets.
class ScriptedVeilReadings final : public VeilReadings {
public:
    const platform::Published<PostureState>& state() const override { return stateValue; }
    const platform::Published<std::optional<double>>& drop() const override { return dropValue; }
    const platform::Published<double>& load() const override { return loadValue; }

    platform::Published<PostureState> stateValue{PostureState::notConnected};
    platform::Published<std::optional<double>> dropValue;
    platform::Published<double> loadValue{0.0};
};

// A veil window that keeps what it was told.
class RecordingVeilWindow final : public VeilWindowPort {
public:
    struct Move {
        double coverage;
        VeilAnimation animation;
    };

    explicit RecordingVeilWindow(platform::ScreenInfo screen)
        : screen(screen)
    {
    }

    void orderFront() override { ++fronts; }
    void orderOut() override { ++outs; }
    double coverage() const override { return m_coverage; }
    void setCoverage(double coverage, VeilAnimation animation) override
    {
        m_coverage = coverage;
        moves.push_back({coverage, animation});
    }

    bool isShown() const { return fronts > 0 && outs == 0; }

    platform::ScreenInfo screen;
    int fronts = 0;
    int outs = 0;
    std::vector<Move> moves;

private:
    double m_coverage = 0;
};

// Makes recording windows and keeps every one it made.
class RecordingVeilWindows final : public VeilWindowFactory {
public:
    std::shared_ptr<VeilWindowPort> makeWindow(const platform::ScreenInfo& screen) override;

    // Windows not yet ordered out.
    std::size_t shownCount() const;

    std::vector<std::shared_ptr<RecordingVeilWindow>> made;
};

class RecordingTelemetry final : public TelemetrySink {
public:
    void track(const std::string& name, const Properties&) override { events.push_back(name); }
    std::vector<std::string> events;
};

platform::ScreenInfo screenAt(double x, double width = 1920, double height = 1080);

// The real controller over scripted posture values, a fake screen list, recording windows and
// telemetry on a virtual run loop, with the settings' defaults (threshold 15 degrees, hold
// 15 s, normal speed) and one 1920 x 1080 screen. Reduce Motion is put back afterwards.
class VeilRig {
public:
    VeilRig();
    ~VeilRig();

    VeilRig(const VeilRig&) = delete;
    VeilRig& operator=(const VeilRig&) = delete;

    // Tracking with the head drop degrees down and the load.
    void slouch(double drop, double load = 0);
    void sitUp();
    // Tracking, with a custom threshold and hold.
    void useThreshold(double threshold, double hold);
    double coverage() const { return veil->model().coverage; }
    std::size_t count(const std::string& message) const { return logs.count(message); }

    platform::VirtualRunLoop loop;
    platform::CapturingLogSink logs;
    platform::UserDefaults defaults;
    PostureSettings settings{defaults};
    std::shared_ptr<platform::FakeWorkspace> workspace = std::make_shared<platform::FakeWorkspace>();
    MeetingMonitor meeting{settings, workspace};
    std::shared_ptr<platform::FakeScreenPort> screens = std::make_shared<platform::FakeScreenPort>();
    std::shared_ptr<RecordingVeilWindows> windows = std::make_shared<RecordingVeilWindows>();
    RecordingTelemetry telemetry;
    ScriptedVeilReadings* readings = nullptr;
    std::unique_ptr<ScreenVeilController> veil;

private:
    bool m_reduceMotion;
};

} // namespace nulva::test
