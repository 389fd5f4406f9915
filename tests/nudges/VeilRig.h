#pragma once

#include <memory>
#include <string>

#include "nudges/ScreenVeilController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/workspace/FakeWorkspace.h"
#include "posture/MeetingMonitor.h"
#include "posture/PostureSettings.h"
#include "tests/nudges/NudgeFakes.h"
#include "tests/nudges/VeilFakes.h"

namespace nulva::test {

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
