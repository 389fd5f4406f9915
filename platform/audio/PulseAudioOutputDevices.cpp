#include "platform/audio/PulseAudioOutputDevices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>

#include "platform/audio/PulseAudioClient.h"
#include "platform/foundation/Log.h"

namespace platform {

namespace {

// Seconds before the next attempt to reach a server that is not (yet) there: soon at first
// (a desktop's sound server may start after Nulva), then less and less often, each attempt
// costing a connection, a wake of libpulse's thread and one of the main loop.
constexpr double firstRetry = 5.0;
constexpr double longestRetry = 60.0;

AudioTransportType transportOf(const pa_proplist* properties)
{
    const char* bus = pa_proplist_gets(properties, PA_PROP_DEVICE_BUS);
    const char* api = pa_proplist_gets(properties, PA_PROP_DEVICE_API);
    const char* deviceClass = pa_proplist_gets(properties, PA_PROP_DEVICE_CLASS);
    const std::string_view busText = bus ? bus : "";
    // PipeWire names the Bluetooth API where an older server may leave the bus out.
    if (busText == "bluetooth" || (api && std::string_view(api).starts_with("bluez")))
        return AudioTransportType::bluetooth;
    if (busText == "usb")
        return AudioTransportType::usb;
    if (busText == "pci" || busText == "isa" || busText == "platform")
        return AudioTransportType::builtIn;
    if (deviceClass && std::string_view(deviceClass) == "abstract")
        return AudioTransportType::virtualDevice;
    return bus ? AudioTransportType::other : AudioTransportType::unknown;
}

} // namespace

// The libpulse side, on the shared client's connection. Everything but the constructor,
// destructor and reconnect() runs on libpulse's thread, with the client's lock held.
class PulseAudioOutputDevices::Connection {
public:
    using Report = std::function<void(const Snapshot&)>;

    Connection(Report report, std::function<void()> lost)
        : m_report(std::move(report))
        , m_lost(std::move(lost))
        , m_log("studio.quorvale.Nulva", "posture")
        , m_client(PulseAudioClient::shared())
    {
        if (!m_client->isRunning()) {
            m_log.error("pulseaudio thread did not start");
            return;
        }
        PulseAudioLock lock(*m_client);
        m_listener = m_client->addStateListener([this](pa_context* context, int state) {
            stateIs(context, static_cast<pa_context_state_t>(state));
        });
        attach();
    }

    ~Connection()
    {
        if (!m_client->isRunning())
            return;
        PulseAudioLock lock(*m_client);
        m_client->removeStateListener(m_listener);
        if (m_context)
            pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        // The connection lives on: no answer may reach this one.
        for (pa_operation* operation : m_operations) {
            pa_operation_cancel(operation);
            pa_operation_unref(operation);
        }
    }

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Main thread: a new connection unless the current one stands (a cue may have made it).
    void reconnect()
    {
        if (!m_client->isRunning())
            return;
        PulseAudioLock lock(*m_client);
        attach();
    }

private:
    void attach()
    {
        pa_context* context = m_client->context();
        if (!context) {
            failed("no context");
            return;
        }
        stateIs(context, pa_context_get_state(context));
    }

    void stateIs(pa_context* context, pa_context_state_t state)
    {
        switch (state) {
        case PA_CONTEXT_READY:
            // Once per connection: a state told twice (by the listener and by attach) subscribes once.
            if (m_readyGeneration == m_client->generation())
                return;
            m_readyGeneration = m_client->generation();
            m_context = context;
            if (m_failureLogged)
                m_log.info("pulseaudio server reached");
            m_failureLogged = false;
            pa_context_set_subscribe_callback(context, &Connection::onEvent, this);
            if (pa_operation* op = pa_context_subscribe(
                    context, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK),
                    nullptr, nullptr))
                pa_operation_unref(op);
            query();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            if (context == m_context)
                m_context = nullptr;
            failed(pa_strerror(pa_context_errno(context)));
            break;
        default:
            break;
        }
    }

    // Once per connection: the reads fail until a later connection succeeds.
    void failed(const char* reason)
    {
        if (m_failedGeneration == m_client->generation())
            return;
        m_failedGeneration = m_client->generation();
        if (!m_failureLogged) {
            m_failureLogged = true;
            m_log.notice(std::string("no pulseaudio server, output unknown: ") + reason);
        }
        m_report(Snapshot{});
        m_lost();
    }

    void query() { track(pa_context_get_server_info(m_context, &Connection::onServerInfo, this)); }

    // Keeps a question whose answer comes to this object, to cancel it when this one goes.
    void track(pa_operation* operation)
    {
        if (!operation)
            return;
        std::erase_if(m_operations, [](pa_operation* done) {
            if (pa_operation_get_state(done) == PA_OPERATION_RUNNING)
                return false;
            pa_operation_unref(done);
            return true;
        });
        m_operations.push_back(operation);
    }

    static void onEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* userdata)
    {
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER || facility == PA_SUBSCRIPTION_EVENT_SINK)
            static_cast<Connection*>(userdata)->query();
    }

    static void onServerInfo(pa_context* context, const pa_server_info* info, void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        if (!info) {
            self->m_report(Snapshot{});
            return;
        }
        if (!info->default_sink_name || !*info->default_sink_name) {
            self->m_report(Snapshot{true, 0, std::nullopt, AudioTransportType::unknown});
            return;
        }
        self->track(pa_context_get_sink_info_by_name(context, info->default_sink_name, &Connection::onSinkInfo, self));
    }

    // Sink queries answer in the order they were asked, each ending with eol.
    static void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        if (eol == 0 && info) {
            self->m_sinkFound = true;
            Snapshot snapshot;
            snapshot.readable = true;
            snapshot.device = info->index + 1;
            if (info->description && *info->description)
                snapshot.name = std::string(info->description);
            snapshot.transport = transportOf(info->proplist);
            self->m_report(snapshot);
            return;
        }
        // The default sink named by the server is gone already: no device.
        if (!self->m_sinkFound)
            self->m_report(Snapshot{true, 0, std::nullopt, AudioTransportType::unknown});
        self->m_sinkFound = false;
    }

    Report m_report;
    std::function<void()> m_lost;
    Logger m_log;
    std::shared_ptr<PulseAudioClient> m_client;
    std::uint64_t m_listener = 0;
    pa_context* m_context = nullptr;
    // The connections (the client's generations) this one has followed and seen fail.
    std::uint64_t m_readyGeneration = 0;
    std::uint64_t m_failedGeneration = 0;
    bool m_failureLogged = false;
    bool m_sinkFound = false;
    std::vector<pa_operation*> m_operations;
};

PulseAudioOutputDevices::PulseAudioOutputDevices()
{
    // Both run on the connection's thread.
    auto report = [this, alive = m_lifetime.watch()](const Snapshot& snapshot) {
        RunLoop::main().post(alive.whileAlive([this, snapshot] { apply(snapshot); }));
    };
    auto lost = [this, alive = m_lifetime.watch()] {
        RunLoop::main().post(alive.whileAlive([this] { scheduleReconnect(); }));
    };
    m_connection = std::make_unique<Connection>(std::move(report), std::move(lost));
}

PulseAudioOutputDevices::~PulseAudioOutputDevices()
{
    m_lifetime.end();
    m_retry.cancel();
    m_connection.reset();
}

std::optional<AudioDeviceID> PulseAudioOutputDevices::defaultOutputDevice() const
{
    if (!m_snapshot.readable)
        return std::nullopt;
    return m_snapshot.device;
}

std::optional<std::string> PulseAudioOutputDevices::deviceName(AudioDeviceID device) const
{
    if (!m_snapshot.readable || device == 0 || device != m_snapshot.device)
        return std::nullopt;
    return m_snapshot.name;
}

std::optional<AudioTransportType> PulseAudioOutputDevices::transportType(AudioDeviceID device) const
{
    if (!m_snapshot.readable || device == 0 || device != m_snapshot.device)
        return std::nullopt;
    return m_snapshot.transport;
}

ObserverToken PulseAudioOutputDevices::addDefaultOutputListener(Listener listener)
{
    const std::uint64_t id = m_nextListener++;
    m_listeners[id] = std::make_shared<Listener>(std::move(listener));
    return ObserverToken(m_lifetime.whileAlive([this, id] { m_listeners.erase(id); }));
}

void PulseAudioOutputDevices::apply(const Snapshot& snapshot)
{
    // The server answered: a later loss is retried soon again.
    if (snapshot.readable)
        m_failuresInARow = 0;
    if (snapshot == m_snapshot)
        return;
    m_snapshot = snapshot;
    std::vector<std::weak_ptr<Listener>> listeners;
    for (const auto& [id, listener] : m_listeners)
        listeners.push_back(listener);
    for (const auto& weak : listeners) {
        if (auto listener = weak.lock())
            (*listener)();
    }
}

void PulseAudioOutputDevices::scheduleReconnect()
{
    const double wait = std::min(longestRetry, firstRetry * std::ldexp(1.0, std::min(m_failuresInARow, 16)));
    ++m_failuresInARow;
    m_retry = RunLoop::main().postAfter(wait, m_lifetime.whileAlive([this] {
        ++m_attempts;
        m_connection->reconnect();
    }));
}

} // namespace platform
