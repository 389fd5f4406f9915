#pragma once

#include <memory>
#include <optional>

#include "platform/combine/Combine.h"
#include "platform/foundation/Hold.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"
#include "posture/CalibrationCapture.h"
#include "posture/CalibrationStatus.h"

namespace nulva {

class CalibrationStore;
class MotionHub;
class TelemetrySink;
struct MotionSample;

// Runs one manual calibration at a time against the live motion stream, stores the result
// and returns to idle by itself a few seconds after the end. Main thread only.
class Calibrator {
public:
    // telemetry may be null: nothing is sent then.
    Calibrator(MotionHub& hub, CalibrationStore& store, TelemetrySink* telemetry = nullptr);
    ~Calibrator();

    Calibrator(const Calibrator&) = delete;
    Calibrator& operator=(const Calibrator&) = delete;

    // Begins a new capture, abandoning a running one.
    void start();
    // Abandons a running capture; does nothing when none runs.
    void cancel();

    const platform::Published<CalibrationStatus>& status() const { return m_status; }

private:
    void handle(const MotionSample& sample);
    void finish(CalibrationStatus status);

    platform::Published<CalibrationStatus> m_status{CalibrationStatus::idle()};
    MotionHub& m_hub;
    CalibrationStore& m_store;
    TelemetrySink* m_telemetry;
    std::optional<CalibrationCapture> m_capture;
    // Present exactly while the hub is held.
    std::optional<platform::AnyCancellable> m_feed;
    platform::Hold m_streamHold;
    // The "no headphones" check of the running capture.
    platform::TimerToken m_connectionCheck;
    // The pending return to idle.
    platform::TimerToken m_reset;

    platform::Lifetime m_lifetime;
};

} // namespace nulva
