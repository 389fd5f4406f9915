/*
 * Publishes the name and Bluetooth state of the default output device. start registers a listener
 * and reads the device once; each later change posts a refresh to the main run loop. The listener
 * token doubles as the sign that watching is on, so stop only has to drop it.
 */
#include "posture/HeadphoneRoute.h"

#include <utility>

#include "platform/foundation/RunLoop.h"

namespace nulva {

HeadphoneRoute::HeadphoneRoute(std::shared_ptr<platform::AudioOutputDevices> devices)
    : outputName(std::nullopt)
    , isBluetooth(false)
    , m_devices(std::move(devices))
{
}

HeadphoneRoute::~HeadphoneRoute()
{
    stop();
}

void HeadphoneRoute::start()
{
    if (m_listener)
        return;
    m_listener = m_devices->addDefaultOutputListener([this, alive = m_lifetime.watch()] {
        // The refresh runs one turn later, and not at all once the route is gone.
        platform::RunLoop::main().post(alive.whileAlive([this] { refresh(); }));
    });
    // Reads the device already in use instead of waiting for the first change.
    refresh();
}

void HeadphoneRoute::stop()
{
    if (!m_listener)
        return;
    m_listener.reset();
}

void HeadphoneRoute::refresh()
{
    const std::optional<platform::AudioDeviceID> device = m_devices->defaultOutputDevice();
    if (!device || *device == 0) {
        outputName = std::nullopt;
        isBluetooth = false;
        return;
    }

    std::optional<std::string> name = m_devices->deviceName(*device);
    // An empty name counts as no name.
    if (name && name->empty())
        name.reset();
    // A transport type that cannot be read counts as not Bluetooth.
    const platform::AudioTransportType transport
        = m_devices->transportType(*device).value_or(platform::AudioTransportType::unknown);
    const bool bluetooth = transport == platform::AudioTransportType::bluetooth
        || transport == platform::AudioTransportType::bluetoothLE;

    if (name != outputName.value())
        outputName = std::move(name);
    if (bluetooth != isBluetooth.value())
        isBluetooth = bluetooth;
}

} // namespace nulva
