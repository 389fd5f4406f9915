#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include <xcb/xcb.h>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

// An xcb reply (or event), freed as xcb wants it.
template<class T>
struct XcbFree {
    void operator()(T* pointer) const { std::free(pointer); }
};
template<class T>
using XcbReply = std::unique_ptr<T, XcbFree<T>>;

// The program's one connection to the X server for its own questions (the session's idle time
// and display power, the workspace's windows and screens), through xcb: opened by the first
// that asks, closed with the last; Qt keeps its own. The events it brings are read by the main
// run loop (no thread waits for them) and handed to the handlers. A lost server never ends the
// process; it leaves the connection broken. Main thread only.
class X11Connection {
public:
    // event is null once the connection is broken; nothing comes after that.
    using EventHandler = std::function<void(const xcb_generic_event_t* event)>;

    // The shared connection, or null without a display.
    static std::shared_ptr<X11Connection> shared();
    ~X11Connection();

    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* get() const { return m_connection; }
    std::uint32_t root() const { return m_root; }
    bool isBroken() const;

    // Calls handler for each event, on the main loop, until the token goes.
    [[nodiscard]] TimerToken addEventHandler(EventHandler handler);
    // Call after waiting for replies: events read along with them wait in xcb's queue, not in
    // the socket, and are handed over on a later turn.
    void repliesRead();

private:
    X11Connection(xcb_connection_t* connection, std::uint32_t root);
    void watch();
    // Hands over what xcb holds; fromSocket reads the socket too.
    void dispatch(bool fromSocket);

    xcb_connection_t* m_connection;
    std::uint32_t m_root;
    std::map<std::uint64_t, std::shared_ptr<EventHandler>> m_handlers;
    std::uint64_t m_nextHandler = 1;
    TimerToken m_readable;
    bool m_queuedPosted = false;
    bool m_lostTold = false;
    Lifetime m_lifetime;
};

} // namespace platform
