/*
 * Runs one libpulse thread and keeps at most one server context on it, shared by all who hold the
 * client. context() hands out the live connection or replaces a dead one, and state changes travel
 * from libpulse through onState() to the registered listeners. If the thread did not start, lock()
 * and unlock() do nothing and context() returns null.
 */
#include "platform/audio/PulseAudioClient.h"

#include <vector>

#include <pulse/context.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

namespace platform {

std::shared_ptr<PulseAudioClient> PulseAudioClient::shared()
{
    // Main thread; the client ends with its last user.
    static std::weak_ptr<PulseAudioClient> current;
    std::shared_ptr<PulseAudioClient> client = current.lock();
    if (!client) {
        // The constructor is private, which std::make_shared could not call.
        client.reset(new PulseAudioClient);
        current = client;
    }
    return client;
}

PulseAudioClient::PulseAudioClient()
    : m_loop(pa_threaded_mainloop_new())
{
    if (m_loop && pa_threaded_mainloop_start(m_loop) == 0)
        m_running = true;
}

PulseAudioClient::~PulseAudioClient()
{
    if (m_running) {
        lock();
        m_listeners.clear();
        dropContext();
        // Released before the stop, which waits for the libpulse thread to end; that thread may
        // need the lock to get there.
        unlock();
        pa_threaded_mainloop_stop(m_loop);
    }
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

void PulseAudioClient::lock()
{
    if (m_running)
        pa_threaded_mainloop_lock(m_loop);
}

void PulseAudioClient::unlock()
{
    if (m_running)
        pa_threaded_mainloop_unlock(m_loop);
}

pa_context* PulseAudioClient::context()
{
    if (!m_running)
        return nullptr;
    if (m_context) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state != PA_CONTEXT_FAILED && state != PA_CONTEXT_TERMINATED)
            return m_context;
        // Drops the dead context first, so its callbacks are cleared and its reference released
        // before m_context is overwritten.
        dropContext();
    }
    // Raised before connecting, because a state callback may run inside the connect call and must
    // already see the new number.
    ++m_generation;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Nulva");
    if (!m_context)
        return nullptr;
    pa_context_set_state_callback(m_context, &PulseAudioClient::onState, this);
    // A server that cannot be reached shows as the failed state, told to the listeners at once.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        && pa_context_get_state(m_context) == PA_CONTEXT_UNCONNECTED) {
        // Still unconnected means no state change reported the error, so null tells the caller. A
        // context that did reach the failed state is returned as it is, and the next call replaces
        // it.
        dropContext();
        return nullptr;
    }
    return m_context;
}

void PulseAudioClient::dropContext()
{
    if (!m_context)
        return;
    // Cleared before the disconnect, which itself changes the state and would otherwise call
    // onState() again.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

std::uint64_t PulseAudioClient::addStateListener(StateListener listener)
{
    const std::uint64_t id = m_nextListener++;
    m_listeners[id] = std::make_shared<StateListener>(std::move(listener));
    return id;
}

void PulseAudioClient::removeStateListener(std::uint64_t id)
{
    m_listeners.erase(id);
}

void PulseAudioClient::onState(pa_context* context, void* userdata)
{
    auto* self = static_cast<PulseAudioClient*>(userdata);
    // A listener may remove itself, or another, meanwhile.
    std::vector<std::weak_ptr<StateListener>> listeners;
    for (const auto& [id, listener] : self->m_listeners)
        listeners.push_back(listener);
    const int state = pa_context_get_state(context);
    for (const auto& weak : listeners) {
        // Locking keeps the function alive while it runs, even if it removes its own entry.
        if (auto listener = weak.lock())
            (*listener)(context, state);
    }
}

} // namespace platform
