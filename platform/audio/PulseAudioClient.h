#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

struct pa_context;
struct pa_mainloop_api;
struct pa_threaded_mainloop;

namespace platform {

// The program's one PulseAudio client (PipeWire's pulse server too): one libpulse thread and
// one server connection, shared by cue playback and the output-device watch. What runs on
// libpulse's thread holds the client's lock and only posts to the main run loop; the main
// thread takes the lock for everything of libpulse it touches.
class PulseAudioClient {
public:
    // Told each state change of the current connection, on libpulse's thread with the lock held.
    using StateListener = std::function<void(pa_context* context, int state)>;

    // The shared client, made (and its thread started) by the first that asks. Main thread.
    static std::shared_ptr<PulseAudioClient> shared();
    ~PulseAudioClient();

    PulseAudioClient(const PulseAudioClient&) = delete;
    PulseAudioClient& operator=(const PulseAudioClient&) = delete;

    bool isRunning() const { return m_running; }
    void lock();
    void unlock();

    // The rest with the lock held.

    // The connection, connecting or ready; a new one when there is none or the last one failed
    // or ended. Null when libpulse could not make one. Add a listener first: a server that
    // cannot be reached fails within the call.
    pa_context* context();
    // Counts connections: which one a failure belongs to.
    std::uint64_t generation() const { return m_generation; }
    std::uint64_t addStateListener(StateListener listener);
    void removeStateListener(std::uint64_t id);

private:
    PulseAudioClient();
    static void onState(pa_context* context, void* userdata);
    void dropContext();

    pa_threaded_mainloop* m_loop;
    bool m_running = false;
    pa_context* m_context = nullptr;
    std::uint64_t m_generation = 0;
    std::map<std::uint64_t, std::shared_ptr<StateListener>> m_listeners;
    std::uint64_t m_nextListener = 1;
};

// Holds the client's lock for a scope.
class PulseAudioLock {
public:
    explicit PulseAudioLock(PulseAudioClient& client)
        : m_client(client)
    {
        m_client.lock();
    }
    ~PulseAudioLock() { m_client.unlock(); }
    PulseAudioLock(const PulseAudioLock&) = delete;
    PulseAudioLock& operator=(const PulseAudioLock&) = delete;

private:
    PulseAudioClient& m_client;
};

} // namespace platform
