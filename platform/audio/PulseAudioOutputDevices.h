#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/audio/AudioOutputDevices.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

// The default output through a PulseAudio client (PipeWire's pulse server too): the
// default sink, its description as the name, Bluetooth when its "device.bus" says so.
// It shares the program's one PulseAudio client (PulseAudioClient) with cue playback; what
// libpulse learns is handed to the main run loop, where the reads answer from the last state
// learnt. Without a server every read fails, the
// failure is logged once and the connection is retried, 5 s after the first failure, then
// twice as long after each failure in a row up to a minute apart.
class PulseAudioOutputDevices final : public AudioOutputDevices {
public:
    PulseAudioOutputDevices();
    ~PulseAudioOutputDevices() override;

    PulseAudioOutputDevices(const PulseAudioOutputDevices&) = delete;
    PulseAudioOutputDevices& operator=(const PulseAudioOutputDevices&) = delete;

    std::optional<AudioDeviceID> defaultOutputDevice() const override;
    std::optional<std::string> deviceName(AudioDeviceID device) const override;
    std::optional<AudioTransportType> transportType(AudioDeviceID device) const override;
    ObserverToken addDefaultOutputListener(Listener listener) override;

    // Connections tried, the first included.
    std::uint64_t attempts() const { return m_attempts; }

private:
    // What the server said last, as one value.
    struct Snapshot {
        bool readable = false;       // connected and the default sink was asked for
        AudioDeviceID device = 0;    // sink index + 1; 0 for no default sink
        std::optional<std::string> name;
        AudioTransportType transport = AudioTransportType::unknown;
        bool operator==(const Snapshot&) const = default;
    };
    class Connection;

    void apply(const Snapshot& snapshot);
    void scheduleReconnect();

    Snapshot m_snapshot;
    std::map<std::uint64_t, std::shared_ptr<Listener>> m_listeners;
    std::uint64_t m_nextListener = 1;
    TimerToken m_retry;
    std::uint64_t m_attempts = 1;
    // Failures since the server last answered.
    int m_failuresInARow = 0;
    Lifetime m_lifetime;
    std::unique_ptr<Connection> m_connection;
};

} // namespace platform
