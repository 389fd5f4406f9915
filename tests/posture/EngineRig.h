#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/FakeAudioOutputDevices.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/motion/FakeHeadphoneMotionManager.h"
#include "platform/session/FakeSessionMonitor.h"
#include "posture/CalibrationStore.h"
#include "posture/DayLog.h"
#include "posture/HeadphoneRoute.h"
#include "posture/HistoryStore.h"
#include "posture/MotionHub.h"
#include "posture/PauseController.h"
#include "posture/PostureEngine.h"
#include "posture/PostureSettings.h"
#include "posture/PresenceMonitor.h"
#include "tests/support/TempFolder.h"

namespace nulva {

// A posture engine over the real services: the hub over a head sensor (scripted unless one
// is given) through the AirPods source, calibration, pause and settings over in-memory
// defaults, the history in a temporary folder in UTC; presence and route over scripted
// platform fakes. Everything on a virtual run loop.
class EngineRig {
public:
    // 2026-12-08 10:00:00 UTC.
    static constexpr platform::Date defaultStart = platform::Date(1796724000.0);
    static constexpr platform::AudioDeviceID speakers = 1;
    static constexpr platform::AudioDeviceID pods = 2;
    static constexpr const char* podsName = "Pods";
    // Degrees, as the program passes the tray's.
    static constexpr double stillTolerance = 0.5;

    using ManagerFactory = std::function<std::shared_ptr<platform::HeadphoneMotionManager>()>;

    // makeManager runs once the loop exists; without it the sensor is scripted.
    explicit EngineRig(platform::Date start = defaultStart, const ManagerFactory& makeManager = {});

    EngineRig(const EngineRig&) = delete;
    EngineRig& operator=(const EngineRig&) = delete;

    // One head sample (degrees) stamped with the loop's uptime; false when no stream takes it.
    bool emit(double pitch, double roll = 0, double yaw = 0);
    // A sample every 0.25 s for the given seconds, time moving with them.
    void stream(double seconds, double pitch);
    // Started, streaming and calibrated upright at pitch 0: the engine is tracking upright.
    void startTracking();
    // Makes the given device the default output (0: none).
    void useOutput(platform::AudioDeviceID device);

    // The day as its file holds it; nothing when there is no readable file.
    std::optional<DayLog> dayFile(const std::string& key) const;
    std::string todayKey() const;

    platform::VirtualRunLoop loop;
    platform::CapturingLogSink logs;
    nulva::test::TempFolder dir;
    platform::UserDefaults defaults;
    std::shared_ptr<platform::HeadphoneMotionManager> manager;
    // The scripted sensor, unless another manager was given.
    std::shared_ptr<platform::FakeHeadphoneMotionManager> sensor;
    std::shared_ptr<platform::FakeAudioOutputDevices> outputs;
    std::shared_ptr<platform::FakeSessionMonitor> session;
    PostureSettings settings;
    MotionHub hub;
    CalibrationStore calibration;
    PresenceMonitor presence;
    PauseController pause;
    HistoryStore history;
    HeadphoneRoute route;
    PostureEngine engine;
};

// Each of the reference's minutes is in the day, its counts off by at most the changes of
// state within that minute (a change may fall either side of a sample's second).
void expectSameMinutes(const DayLog& day, const DayLog& reference, const std::map<std::string, int>& changes);

} // namespace nulva
