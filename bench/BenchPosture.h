#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/audio/FakeAudioOutputDevices.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/session/FakeSessionMonitor.h"
#include "posture/CalibrationStore.h"
#include "posture/HeadphoneRoute.h"
#include "posture/HistoryStore.h"
#include "posture/MotionHub.h"
#include "posture/MotionSource.h"
#include "posture/PauseController.h"
#include "posture/PostureEngine.h"
#include "posture/PostureSettings.h"
#include "posture/PresenceMonitor.h"

namespace nulva::bench {

// A no-op sensor: the benchmark hands samples to the hub itself.
class BenchMotionSource final : public MotionSource {
public:
    const SampleHandler& onSample() const override { return m_onSample; }
    void setOnSample(SampleHandler handler) override { m_onSample = std::move(handler); }
    const ConnectionHandler& onConnectionChange() const override { return m_onConnectionChange; }
    void setOnConnectionChange(ConnectionHandler handler) override { m_onConnectionChange = std::move(handler); }
    MotionAuthorization authorization() const override { return MotionAuthorization::authorized; }
    void start() override {}
    void stop() override {}
    void restart() override {}
    MotionAuthorization refreshAuthorization() override { return MotionAuthorization::authorized; }

private:
    SampleHandler m_onSample;
    ConnectionHandler m_onConnectionChange;
};

// A fresh folder under the system temp folder (the temp folder itself if none can be made).
inline std::filesystem::path makeBenchFolder()
{
    std::string folder = (std::filesystem::temp_directory_path() / "nulva-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return std::filesystem::temp_directory_path();
    return folder;
}

// The posture core's services over platform fakes and a hand-fed sensor, on virtual time,
// the history in a temporary folder; nothing started.
class PostureServices {
public:
    // fileDefaults: back the defaults with a file in the temporary folder, as the program does.
    explicit PostureServices(bool fileDefaults = false)
        : folder(makeBenchFolder())
        , defaults(fileDefaults ? platform::UserDefaults(folder / "defaults.json") : platform::UserDefaults())
        , source(std::make_shared<BenchMotionSource>())
        , settings(defaults)
        , hub(source, 0.5)
        , calibration(defaults)
        , presence(std::make_shared<platform::FakeSessionMonitor>())
        , pause(defaults)
        , history(folder / "History", platform::Calendar::withTimeZone("UTC"))
        , route(std::make_shared<platform::FakeAudioOutputDevices>())
        , engine(hub, settings, calibration, presence, pause, history, route)
    {
    }
    ~PostureServices()
    {
        engine.stop();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    PostureServices(const PostureServices&) = delete;
    PostureServices& operator=(const PostureServices&) = delete;

    // One sample at the given pitch, stamped with a sensor time.
    void send(double pitch, double uptime) { source->onSample()(MotionSample{{pitch, 0, 0}, loop.now(), uptime}); }

    platform::VirtualRunLoop loop;
    std::filesystem::path folder;
    platform::UserDefaults defaults;
    std::shared_ptr<BenchMotionSource> source;
    PostureSettings settings;
    MotionHub hub;
    CalibrationStore calibration;
    PresenceMonitor presence;
    PauseController pause;
    HistoryStore history;
    HeadphoneRoute route;
    PostureEngine engine;
};

} // namespace nulva::bench
