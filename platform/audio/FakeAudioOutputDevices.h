#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio/AudioOutputDevices.h"

namespace platform {

// Scripted audio outputs for tests. Listeners are called from fireDefaultChanged(),
// which plays the system's main-thread notification.
class FakeAudioOutputDevices final : public AudioOutputDevices {
public:
    struct Device {
        std::optional<std::string> name;            // nullopt: the name cannot be read
        std::optional<AudioTransportType> transport; // nullopt: the transport cannot be read
    };

    std::optional<AudioDeviceID> defaultOutputDevice() const override;
    std::optional<std::string> deviceName(AudioDeviceID device) const override;
    std::optional<AudioTransportType> transportType(AudioDeviceID device) const override;
    ObserverToken addDefaultOutputListener(Listener listener) override;

    // Script.
    void addDevice(AudioDeviceID id, Device device) { m_devices[id] = std::move(device); }
    // 0 for no device; nullopt makes the read fail.
    void setDefaultDevice(std::optional<AudioDeviceID> id) { m_default = id; }
    // Sets the default device and tells the listeners.
    void switchTo(std::optional<AudioDeviceID> id);
    void fireDefaultChanged();

    // Observation.
    int listenersAdded() const { return m_added; }
    int listenersRemoved() const { return *m_removedCount; }
    std::size_t activeListeners() const { return m_listeners->size(); }
    int defaultReads() const { return m_defaultReads; }

private:
    std::map<AudioDeviceID, Device> m_devices;
    std::optional<AudioDeviceID> m_default = AudioDeviceID{0};
    std::shared_ptr<std::map<std::uint64_t, std::shared_ptr<Listener>>> m_listeners
        = std::make_shared<std::map<std::uint64_t, std::shared_ptr<Listener>>>();
    std::uint64_t m_nextId = 1;
    int m_added = 0;
    std::shared_ptr<int> m_removedCount = std::make_shared<int>(0);
    mutable int m_defaultReads = 0;
};

} // namespace platform
