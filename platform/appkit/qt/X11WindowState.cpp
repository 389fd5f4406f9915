/*
 * Reads and sets window-manager properties of Qt windows over the X connection, and reports raw
 * map and focus events. connection() is the gate for the property calls: away from xcb the setters
 * do nothing and the queries answer false or nullopt, so callers need no platform check. Queries
 * wait for the server, atoms are looked up afresh at each use, and the setters flush what they
 * queued.
 */
#include "platform/appkit/qt/X11WindowState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

namespace platform::X11WindowState {

namespace {

xcb_connection_t* connection()
{
    if (!isAvailable())
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The 0 makes the server create an unknown atom, so XCB_ATOM_NONE here means that the request
// failed. The call waits for the reply.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// A window without the property, or with one of another type, gives an empty list, the same as a
// failed request.
std::vector<xcb_atom_t> states(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes are 3 atoms. They are copied out because the values lie
        // inside the reply freed below.
        atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Asks the window manager to add or remove up to two states of a mapped window.
void askWindowManager(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, bool on, xcb_atom_t first,
                      xcb_atom_t second)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = property;
    event.data.data32[0] = on ? 1 : 0; // _NET_WM_STATE_ADD / _REMOVE
    event.data.data32[1] = first;
    event.data.data32[2] = second;
    event.data.data32[3] = 1; // a normal application
    // Goes to the root, not to the window: the window manager listens there with these masks. The
    // event is just queued; setStates flushes.
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// Sees the display's events before Qt does, on the main thread.
class WindowEventFilter final : public QAbstractNativeEventFilter {
public:
    WindowEventFilter(QWindow* window, WindowEvents events)
        : m_window(window)
        , m_events(std::move(events))
    {
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        // Every event of the program passes here: the two kinds wanted are told apart first.
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent through SendEvent and is dropped: 147 & 0x7f is 19, a map
        // event.
        const uint8_t kind = event->response_type & 0x7f;
        // winId() would create a native window where there is none, so handle() is checked first.
        if ((kind != XCB_MAP_NOTIFY && kind != XCB_FOCUS_IN) || !m_window || !m_window->handle())
            return false;
        const auto ours = static_cast<xcb_window_t>(m_window->winId());
        if (kind == XCB_MAP_NOTIFY) {
            if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == ours && m_events.mapped)
                m_events.mapped();
            return false;
        }
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        // Focus with this detail comes from the pointer being over the window, not from the window
        // being given the focus, so it is not reported.
        if (focus->event == ours && focus->detail != XCB_NOTIFY_DETAIL_POINTER && m_events.focusIn)
            m_events.focusIn();
        // False even for a reported event: Qt must still handle it.
        return false;
    }

private:
    QPointer<QWindow> m_window;
    WindowEvents m_events;
};

} // namespace

bool isAvailable()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Must run before the QGuiApplication is made, which picks its platform then. A QT_QPA_PLATFORM
// already set wins; an empty one counts as unset, which is why setenv is told to overwrite.
void preferUnderWayland()
{
    const auto present = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!present("QT_QPA_PLATFORM") && present("WAYLAND_DISPLAY") && present("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

// Reads the list, edits it and writes it back, so states not named here survive. Adding a state
// already there or removing an absent one leaves the list as it was. winId() creates the native
// window if needed, so the states can be set before the first show.
void setStates(QWindow* window, std::initializer_list<const char*> names, bool on)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t property = atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> wanted;
    for (const char* name : names)
        wanted.push_back(atom(c, name));

    std::vector<xcb_atom_t> current = states(c, id, property);
    for (xcb_atom_t state : wanted) {
        const auto it = std::find(current.begin(), current.end(), state);
        if (on && it == current.end())
            current.push_back(state);
        else if (!on && it != current.end())
            current.erase(it);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(current.size()), current.data());

    // A mapped window's states belong to the window manager: ask it too, two at a time.
    if (window->isVisible()) {
        // Three states take two messages: the first two together, then the third with
        // XCB_ATOM_NONE beside it.
        for (std::size_t i = 0; i < wanted.size(); i += 2)
            askWindowManager(c, id, property, on, wanted[i],
                             i + 1 < wanted.size() ? wanted[i + 1] : xcb_atom_t(XCB_ATOM_NONE));
    }
    // xcb buffers requests; without the flush they could wait until something else sends them.
    xcb_flush(c);
}

// True when each name is in the window's list, hence also for no names; false without an X
// connection or a window.
bool hasStates(QWindow* window, std::initializer_list<const char*> names)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return false;
    const auto current = states(c, static_cast<xcb_window_t>(window->winId()), atom(c, "_NET_WM_STATE"));
    return std::all_of(names.begin(), names.end(), [&](const char* name) {
        return std::find(current.begin(), current.end(), atom(c, name)) != current.end();
    });
}

void setSkipTaskbarAndPager(QWindow* window, bool skip)
{
    setStates(window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}, skip);
}

bool skipsTaskbarAndPager(QWindow* window)
{
    return hasStates(window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
}

// Replaces the role; an empty string leaves the property in place with no bytes.
void setRole(QWindow* window, const QString& role)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const QByteArray value = role.toUtf8();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        atom(c, "WM_WINDOW_ROLE"), XCB_ATOM_STRING, 8, static_cast<uint32_t>(value.size()),
                        value.constData());
    xcb_flush(c);
}

// A compositing manager owns this selection while it runs, so having an owner is the sign.
bool isCompositing()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    // The first screen: one X screen spans every monitor on today's desktops.
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, "_NET_WM_CM_S0")), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

// nullopt means that the server could not be asked; false means that the focus is on none of this
// program's QWindows.
std::optional<bool> holdsInputFocus()
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!reply)
        return std::nullopt;
    const xcb_window_t focus = reply->focus;
    std::free(reply);
    // These two values name no window: no focus at all, and focus that follows the pointer.
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return false;
    const QWindowList windows = QGuiApplication::allWindows();
    // handle() comes first, since winId() would create a native window for a QWindow that has none
    // yet.
    return std::any_of(windows.begin(), windows.end(),
                       [focus](const QWindow* window) { return window->handle() && window->winId() == focus; });
}

// The returned token's callback owns the filter. If the window goes first, the filter stays
// installed but ignores events, as its QPointer is then null.
ObserverToken watchWindow(QWindow* window, WindowEvents events)
{
    if (!isAvailable() || !window)
        return {};
    auto* filter = new WindowEventFilter(window, std::move(events));
    QCoreApplication::instance()->installNativeEventFilter(filter);
    return ObserverToken([filter] {
        // The application may be gone by then. Otherwise the removal comes before the delete, so
        // that Qt is not left calling a deleted filter.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(filter);
        delete filter;
    });
}

} // namespace platform::X11WindowState
