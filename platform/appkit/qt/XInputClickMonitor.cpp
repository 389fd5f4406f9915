/*
 * Turns raw button presses on the X display into plain handler calls, over a connection opened
 * here and separate from Qt's. The constructor connects and hooks the connection's socket into
 * Qt's event loop; adding the first handler selects the events and removing the last one deselects
 * them. When the socket becomes readable, readEvents drains the queue and calls each handler once,
 * however many presses it found.
 */
#include "platform/appkit/qt/XInputClickMonitor.h"

#include <vector>

#include <QCursor>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>

#include "platform/appkit/qt/X11WindowState.h"

// Xlib defines macros (Bool, Status, None) that Qt's headers must not see.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace platform {

XInputClickMonitor::XInputClickMonitor()
{
    if (!X11WindowState::isAvailable())
        return;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    // XIQueryVersion announces the version this client speaks, 2.0, and has to precede the other
    // XInput2 requests. m_opcode later tells this extension's events from others.
    if (!XQueryExtension(display, "XInputExtension", &m_opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        return;
    }
    m_display = display;
    m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { readEvents(); });
}

XInputClickMonitor::~XInputClickMonitor()
{
    // The notifier watches the connection's descriptor, so it goes before that is closed.
    delete m_notifier;
    if (m_display)
        XCloseDisplay(m_display);
}

void XInputClickMonitor::select(bool on)
{
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on)
        XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
    // Without the flush the request could sit in Xlib's output buffer.
    XFlush(m_display);
}

std::optional<GlobalClickMonitor::Token> XInputClickMonitor::addMonitor(Handler handler)
{
    if (!m_display)
        return std::nullopt;
    if (m_handlers.empty())
        select(true);
    const Token token = m_next++;
    m_handlers[token] = std::move(handler);
    return token;
}

void XInputClickMonitor::removeMonitor(Token token)
{
    if (m_handlers.erase(token) && m_handlers.empty() && m_display)
        select(false);
}

void XInputClickMonitor::readEvents()
{
    bool pressed = false;
    // Xlib may read several events off the socket at once, and those already queued would not make
    // it readable again.
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        // XGetEventData is tested last, so each cookie whose data was fetched reaches
        // XFreeEventData.
        if (cookie->type != GenericEvent || cookie->extension != m_opcode || !XGetEventData(m_display, cookie))
            continue;
        if (cookie->evtype == XI_RawButtonPress) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            // Buttons 4 to 7 are wheel steps, not presses.
            if (raw->detail < 4 || raw->detail > 7)
                pressed = true;
        }
        XFreeEventData(m_display, cookie);
    }
    if (!pressed || m_handlers.empty())
        return;
    const QWindow* under = QGuiApplication::topLevelAt(QCursor::pos());
    if (under && under->isVisible())
        return;
    // Handlers run from copies, so one may add or remove monitors without upsetting the loop; one
    // removed meanwhile is still called this round.
    std::vector<Handler> handlers;
    for (const auto& [token, handler] : m_handlers)
        handlers.push_back(handler);
    for (const auto& handler : handlers)
        handler();
}

} // namespace platform
