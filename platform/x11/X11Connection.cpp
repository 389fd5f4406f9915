/*
 * Opens one xcb connection that its users share and feeds its events to the registered handlers.
 * Events come by two ways, the main loop's watch on the socket or a turn posted by repliesRead(),
 * and both end in dispatch(). The first handler starts the watch and the removal of the last one
 * cancels it.
 */
#include "platform/x11/X11Connection.h"

#include <cstdlib>
#include <vector>

#include <xcb/xcb.h>

namespace platform {

std::shared_ptr<X11Connection> X11Connection::shared()
{
    static std::weak_ptr<X11Connection> current;
    if (auto connection = current.lock())
        return connection;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, and that object too must be given back to
    // xcb.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // For display :0.1 the screen number is 1, so one step reaches the second screen's root.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    std::shared_ptr<X11Connection> shared(new X11Connection(connection, screens.data->root));
    current = shared;
    return shared;
}

X11Connection::X11Connection(xcb_connection_t* connection, std::uint32_t root)
    : m_connection(connection)
    , m_root(root)
{
}

X11Connection::~X11Connection()
{
    // The lifetime ends first, so posted turns and outstanding tokens do nothing; the watch goes
    // before xcb closes its descriptor.
    m_lifetime.end();
    m_readable.cancel();
    xcb_disconnect(m_connection);
}

bool X11Connection::isBroken() const
{
    return xcb_connection_has_error(m_connection) != 0;
}

TimerToken X11Connection::addEventHandler(EventHandler handler)
{
    const std::uint64_t id = m_nextHandler++;
    m_handlers[id] = std::make_shared<EventHandler>(std::move(handler));
    if (!m_readable.isActive())
        watch();
    return TimerToken(m_lifetime.whileAlive([this, id] {
        m_handlers.erase(id);
        if (m_handlers.empty())
            m_readable.cancel();
    }));
}

void X11Connection::repliesRead()
{
    if (m_queuedPosted || m_handlers.empty())
        return;
    m_queuedPosted = true;
    RunLoop::main().post(m_lifetime.whileAlive([this] {
        // Cleared before the dispatch, so a handler that itself waits for replies can post a
        // further turn.
        m_queuedPosted = false;
        dispatch(false);
    }));
}

void X11Connection::watch()
{
    if (isBroken())
        return;
    m_readable = RunLoop::main().watchReadable(xcb_get_file_descriptor(m_connection),
                                               m_lifetime.whileAlive([this] {
                                                   // Armed before the handlers run: one of them may
                                                   // destroy this connection or drop the last token,
                                                   // and that cancel must hold.
                                                   watch();
                                                   dispatch(true);
                                               }));
}

void X11Connection::dispatch(bool fromSocket)
{
    std::vector<xcb_generic_event_t*> events;
    while (xcb_generic_event_t* event
           = fromSocket ? xcb_poll_for_event(m_connection) : xcb_poll_for_queued_event(m_connection))
        events.push_back(event);
    const bool lost = isBroken() && !m_lostTold;
    if (lost) {
        m_lostTold = true;
        m_readable.cancel();
    }
    // Weak copies let handlers come and go meanwhile: a removed one is skipped, a new one misses
    // this batch.
    std::vector<std::weak_ptr<EventHandler>> handlers;
    for (const auto& [id, handler] : m_handlers)
        handlers.push_back(handler);
    // Handlers may do anything, this connection's end included: what is left is freed first.
    const Lifetime::Watch alive = m_lifetime.watch();
    for (std::size_t i = 0; i < events.size(); ++i) {
        for (const auto& weak : handlers) {
            // Leaves the inner loop only, so the remaining events are still freed.
            if (!alive)
                break;
            if (auto handler = weak.lock())
                (*handler)(events[i]);
        }
        std::free(events[i]);
    }
    if (lost && alive) {
        for (const auto& weak : handlers) {
            if (!alive)
                break;
            if (auto handler = weak.lock())
                (*handler)(nullptr);
        }
    }
}

} // namespace platform
