#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"

namespace platform {

// Identifies an output device while it exists; 0 means "no device".
using AudioDeviceID = std::uint32_t;

// How an output device is attached.
enum class AudioTransportType {
    unknown,
    builtIn,
    usb,
    bluetooth,
    bluetoothLE,
    virtualDevice,
    other,
};

// The system's audio outputs, as far as the headphone route needs them. Main thread only.
class AudioOutputDevices {
public:
    using Listener = std::function<void()>;

    virtual ~AudioOutputDevices() = default;

    // The default output device: nullopt when it cannot be read, 0 when there is none.
    virtual std::optional<AudioDeviceID> defaultOutputDevice() const = 0;
    // nullopt when the device is unknown or its name cannot be read.
    virtual std::optional<std::string> deviceName(AudioDeviceID device) const = 0;
    // nullopt when the device is unknown or its transport cannot be read.
    virtual std::optional<AudioTransportType> transportType(AudioDeviceID device) const = 0;

    // Calls listener on the main run loop whenever the default output device changes,
    // until the token is dropped.
    [[nodiscard]] virtual ObserverToken addDefaultOutputListener(Listener listener) = 0;
};

} // namespace platform
