#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/audio/AudioOutputDevices.h"
#include "platform/combine/Combine.h"
#include "platform/foundation/Lifetime.h"

namespace nulva {

// Watches the default audio output: its name (the key of each pair of headphones'
// baseline) and whether it is a Bluetooth device. Each is published only when it changes,
// except that "no device" writes both again on every refresh.
class HeadphoneRoute {
public:
    explicit HeadphoneRoute(std::shared_ptr<platform::AudioOutputDevices> devices);
    ~HeadphoneRoute();

    HeadphoneRoute(const HeadphoneRoute&) = delete;
    HeadphoneRoute& operator=(const HeadphoneRoute&) = delete;

    platform::Published<std::optional<std::string>> outputName;
    platform::Published<bool> isBluetooth;

    // Registers the change listener once and refreshes at once; a second start does nothing.
    void start();
    void stop();
    bool isWatching() const { return m_listener.has_value(); }

private:
    void refresh();

    std::shared_ptr<platform::AudioOutputDevices> m_devices;
    std::optional<platform::ObserverToken> m_listener;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
