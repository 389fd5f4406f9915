#pragma once

#include <functional>
#include <memory>
#include <string>

#include <systemd/sd-bus.h>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"


namespace platform {

// An sd-bus connection driven by the main run loop: its descriptor is watched there and its
// timeouts are the loop's timers, so no thread waits for the bus and no call blocks. Answers
// and signals run on the main thread, inside a turn of the loop; none runs once this is gone.
// Main thread only.
class LoopBus {
public:
    enum class Kind { system, session };

    // nullptr when the bus cannot be reached; why goes to error.
    static std::unique_ptr<LoopBus> open(Kind kind, std::string& error);
    ~LoopBus();

    LoopBus(const LoopBus&) = delete;
    LoopBus& operator=(const LoopBus&) = delete;

    // reply is the answer, or null with error set (an error reply, a timeout, a lost bus).
    using Answer = std::function<void(sd_bus_message* reply, const sd_bus_error* error)>;
    using SignalHandler = int (*)(sd_bus_message* message, void* userdata, sd_bus_error* error);

    sd_bus* bus() const { return m_bus; }
    // The connection still stands.
    bool isOpen() const;

    // Sends message (a method call made on bus()); answer runs once, within timeoutSeconds.
    // False when it could not be sent: answer never runs.
    bool call(sd_bus_message* message, double timeoutSeconds, Answer answer);
    // Follows a signal (null filters match anything); handler runs with userdata for each.
    // The match is added without waiting for the bus to confirm it; a call sent after this
    // one is answered after the match is in place.
    bool match(const char* sender, const char* path, const char* interface, const char* member,
               SignalHandler handler, void* userdata);
    // Processes what the bus holds, then watches it again.
    void pump();

private:
    explicit LoopBus(sd_bus* bus);
    void watch();
    void rearm();

    sd_bus* m_bus;
    TimerToken m_readable;
    TimerToken m_timeout;
    bool m_pumping = false;
    Lifetime m_lifetime;
};

} // namespace platform
