#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "nudges/ScreenVeiling.h"
#include "nudges/VeilModel.h"
#include "nudges/VeilWindowPort.h"
#include "platform/combine/Combine.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace platform {
class ScreenPort;
}

namespace nulva {

class MeetingMonitor;
class PostureEngine;
class PostureSettings;
class TelemetrySink;
class VeilReadings;

// The visual slouch nudge: while the head stays dropped past the threshold a curtain rises
// from the bottom of every screen, higher the deeper the slouch, and drops away once the head
// comes back up. Samples the posture ten times a second on the main run loop (time is the
// loop's uptime), advances the model and drives one overlay window per screen. The windows
// exist only while the veil is up or lifting. Main thread only.
class ScreenVeilController final : public ScreenVeiling {
public:
    static constexpr double tickInterval = 0.1;
    static constexpr double previewSeconds = 3.0;
    static constexpr double previewCoverage = 0.5;
    // Below this the veil counts as down.
    static constexpr double visibleCoverage = 0.001;
    static constexpr double riseSeconds = 0.18;
    static constexpr double fadeSeconds = 0.3;
    // The fade plus 0.1 s, with or without Reduce Motion.
    static constexpr double removeAfter = 0.4;

    struct Ports {
        std::shared_ptr<platform::ScreenPort> screens;
        std::shared_ptr<VeilWindowFactory> windows;
        // Null: no usage events.
        TelemetrySink* telemetry = nullptr;
    };

    // Over the engine's values.
    ScreenVeilController(PostureEngine& engine, PostureSettings& settings, MeetingMonitor& meeting, Ports ports);
    ScreenVeilController(std::unique_ptr<VeilReadings> readings, PostureSettings& settings, MeetingMonitor& meeting,
                         Ports ports);
    ~ScreenVeilController() override;

    ScreenVeilController(const ScreenVeilController&) = delete;
    ScreenVeilController& operator=(const ScreenVeilController&) = delete;

    // Follows the screens, the setting and the posture; a second call does nothing.
    void start() override;
    // Stops following, resets the model and takes the windows down at once.
    void stop() override;
    void preview() override;

    // Runs the tick every 0.1 s; nothing when it runs already.
    void startClock();
    // One step: advance the model, then show or hide.
    void tick();
    void show(double coverage);
    void hide(bool immediately);
    // The screens changed while the veil is up: new windows at the current coverage.
    void rebuildWindows();

    const VeilModel& model() const { return m_model; }
    bool isStarted() const { return !m_cancellables.empty(); }
    bool clockRuns() const { return m_clock.isActive(); }
    bool hidePending() const { return m_hideWork.isActive(); }
    std::optional<double> previewUntil() const { return m_previewUntil; }
    const std::vector<std::shared_ptr<VeilWindowPort>>& windows() const { return m_windows; }

private:
    VeilInputs readInputs() const;
    // One window per current screen with a frame, in the screens' order.
    std::vector<std::shared_ptr<VeilWindowPort>> makeWindows() const;
    void finishHide(const std::vector<std::shared_ptr<VeilWindowPort>>& captured);

    std::unique_ptr<VeilReadings> m_readings;
    PostureSettings& m_settings;
    MeetingMonitor& m_meeting;
    Ports m_ports;
    VeilModel m_model;
    std::vector<std::shared_ptr<VeilWindowPort>> m_windows;
    std::vector<platform::AnyCancellable> m_cancellables;
    platform::TimerToken m_clock;
    std::optional<double> m_previewUntil;
    double m_lastTick;
    platform::TimerToken m_hideWork;
    platform::Logger m_log;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
