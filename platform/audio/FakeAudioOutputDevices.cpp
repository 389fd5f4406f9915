/*
 * Answers device reads from a scripted table and a default id, counting reads of the default as
 * they happen. Listeners live in a shared map keyed by a rising id, which the tokens handed out
 * can reach without owning it. switchTo() stores the new default before it fires, so a listener
 * that reads back sees the new device.
 */
#include "platform/audio/FakeAudioOutputDevices.h"

namespace platform {

std::optional<AudioDeviceID> FakeAudioOutputDevices::defaultOutputDevice() const
{
    ++m_defaultReads;
    return m_default;
}

std::optional<std::string> FakeAudioOutputDevices::deviceName(AudioDeviceID device) const
{
    auto it = m_devices.find(device);
    if (it == m_devices.end())
        return std::nullopt;
    return it->second.name;
}

std::optional<AudioTransportType> FakeAudioOutputDevices::transportType(AudioDeviceID device) const
{
    auto it = m_devices.find(device);
    if (it == m_devices.end())
        return std::nullopt;
    return it->second.transport;
}

ObserverToken FakeAudioOutputDevices::addDefaultOutputListener(Listener listener)
{
    const std::uint64_t id = m_nextId++;
    (*m_listeners)[id] = std::make_shared<Listener>(std::move(listener));
    ++m_added;
    std::weak_ptr<std::map<std::uint64_t, std::shared_ptr<Listener>>> weak = m_listeners;
    std::weak_ptr<int> removed = m_removedCount;
    // Holds weak references only, so running it after this object is gone does nothing. A repeated
    // removal erases nothing and leaves the count alone.
    return ObserverToken([weak, removed, id] {
        auto listeners = weak.lock();
        auto count = removed.lock();
        if (listeners && count && listeners->erase(id) > 0)
            ++*count;
    });
}

void FakeAudioOutputDevices::switchTo(std::optional<AudioDeviceID> id)
{
    m_default = id;
    fireDefaultChanged();
}

void FakeAudioOutputDevices::fireDefaultChanged()
{
    // A snapshot: a listener may remove itself or others.
    std::vector<std::weak_ptr<Listener>> listeners;
    for (const auto& [id, listener] : *m_listeners)
        listeners.push_back(listener);
    for (const auto& weak : listeners) {
        // A listener removed earlier in this round has expired and is skipped.
        if (auto listener = weak.lock())
            (*listener)();
    }
}

} // namespace platform
