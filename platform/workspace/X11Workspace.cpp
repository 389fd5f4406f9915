/*
 * Answers which application is in front, what runs and what is on screen by reading window-manager
 * properties over a shared X connection. The constructor interns the atoms and listens for
 * property changes on the root; a change of the active window is posted to the main run loop,
 * where activated calls the observers. The queries send their requests, collect the replies and
 * then call repliesRead. Without a display m_connection stays unset and each query returns an
 * empty answer. Callbacks are wrapped by m_lifetime, which the destructor ends first.
 */
#include "platform/workspace/X11Workspace.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

#include <unistd.h>

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Xdg.h"
#include "platform/login/DesktopEntry.h"
#include "platform/x11/X11Connection.h"

namespace platform {

namespace {

// Layers like the system window list's: 0 for ordinary application windows.
constexpr std::int32_t floatingLayer = 3;
constexpr std::int32_t dockLayer = 20;
constexpr std::int32_t popupLayer = 101;

// The _NET_WM_DESKTOP value of a window that shows on every desktop.
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    // Only sends the request; the cookie is redeemed later, so several can travel together. The
    // length counts 32-bit units: at most 4096 * 4 = 16384 bytes come back.
    return xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
}

XcbReply<xcb_get_property_reply_t> propertyReply(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
{
    // A window may vanish between request and reply: that gives an error, which the caller must
    // free, and a null reply.
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, &error));
    std::free(error);
    // An unset property still gets a reply, with type None; it is made null, so that callers test
    // one thing for absence.
    if (reply && reply->type == XCB_NONE)
        reply.reset();
    return reply;
}

std::vector<std::uint32_t> cardinals(const XcbReply<xcb_get_property_reply_t>& reply)
{
    // Another format would be bytes or 16-bit units and could not be read as 32-bit values.
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(values, values + count);
}

std::optional<std::uint32_t> cardinal(const XcbReply<xcb_get_property_reply_t>& reply)
{
    const std::vector<std::uint32_t> values = cardinals(reply);
    if (values.empty())
        return std::nullopt;
    return values.front();
}

// The NUL-separated strings of a text property.
std::vector<std::string> texts(const XcbReply<xcb_get_property_reply_t>& reply)
{
    if (!reply || reply->format != 8)
        return {};
    const char* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    std::vector<std::string> result;
    std::string current;
    for (int i = 0; i < length; ++i) {
        if (value[i] == '\0') {
            // Empty strings keep their place, as applicationOf goes by position: "\0Foo\0" gives
            // an empty instance and the class Foo. A last string without its NUL counts too.
            result.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(value[i]);
        }
    }
    if (!current.empty())
        result.push_back(std::move(current));
    return result;
}

// Nullopt for an empty first string too, so that applicationOf goes on to its next source.
std::optional<std::string> firstText(const XcbReply<xcb_get_property_reply_t>& reply)
{
    std::vector<std::string> values = texts(reply);
    if (values.empty() || values.front().empty())
        return std::nullopt;
    return std::move(values.front());
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    // Creates the atom if the server lacks it, as the 0 stands for only_if_exists.
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : XCB_NONE;
}

// A sandboxed application runs in a systemd scope named "app-flatpak-<id>-<number>.scope".
std::optional<std::string> flatpakIdentifier(int pid)
{
    if (pid <= 0)
        return std::nullopt;
    std::ifstream cgroup("/proc/" + std::to_string(pid) + "/cgroup");
    std::string line;
    while (std::getline(cgroup, line)) {
        const std::string prefix = "app-flatpak-";
        const auto start = line.find(prefix);
        const auto end = line.find(".scope", start);
        if (start == std::string::npos || end == std::string::npos)
            continue;
        // For example "app-flatpak-org.example.App-1234.scope" gives "org.example.App-1234", and
        // cutting at the last dash leaves "org.example.App". The last dash is taken, since an id
        // may hold dashes itself.
        std::string scope = line.substr(start + prefix.size(), end - start - prefix.size());
        const auto dash = scope.rfind('-');
        if (dash == std::string::npos || dash == 0)
            continue;
        scope.resize(dash);
        // An id without a dot is not accepted; the next line is tried.
        if (scope.find('.') != std::string::npos)
            return scope;
    }
    return std::nullopt;
}

// The untranslated Name of a desktop entry. Read on the main thread: without blocking, only a
// regular file, and bounded, so that a pipe or a device in its place stalls nothing.
std::optional<std::string> desktopEntryName(const std::filesystem::path& file)
{
    const ReadResult read = readRegularFile(file, DesktopEntry::maxLenientBytes);
    if (!read.ok)
        return std::nullopt;
    const std::optional<DesktopEntry> entry = DesktopEntry::parseLenient(read.bytes);
    if (!entry)
        return std::nullopt;
    std::optional<std::string> name = entry->stringValue("Name");
    if (name && name->empty())
        return std::nullopt;
    return name;
}

} // namespace

// The ewmh part is zeroed on creation, and the destructor frees what xcb_ewmh_init_atoms_replies
// allocated in it.
struct X11Workspace::Atoms {
    xcb_ewmh_connection_t ewmh{};
    xcb_atom_t gtkApplicationId = XCB_NONE;
    xcb_atom_t kdeDesktopFile = XCB_NONE;

    ~Atoms() { xcb_ewmh_connection_wipe(&ewmh); }
};

X11Workspace::X11Workspace()
    : m_log("studio.quorvale.Nulva", "posture")
{
    m_x = X11Connection::shared();
    if (!m_x) {
        m_log.notice("no X display, front application and windows unknown");
        return;
    }
    m_connection = m_x->get();
    m_root = m_x->root();

    m_atoms = std::make_unique<Atoms>();
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(m_connection, &m_atoms->ewmh);
    xcb_ewmh_init_atoms_replies(&m_atoms->ewmh, cookies, nullptr);
    m_atoms->gtkApplicationId = internAtom(m_connection, "_GTK_APPLICATION_ID");
    m_atoms->kdeDesktopFile = internAtom(m_connection, "_KDE_NET_WM_DESKTOP_FILE");

    // The root's property changes tell the activations, on the shared connection.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_generic_error_t* error = xcb_request_check(
        m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask));
    std::free(error);
    // A null event means the connection was lost. The mask 0x7f drops the bit that marks events
    // sent by other clients, leaving the event's type.
    m_events = m_x->addEventHandler(m_lifetime.whileAlive([this](const xcb_generic_event_t* event) {
        if (!event)
            connectionLost();
        else if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                 && reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == m_atoms->ewmh._NET_ACTIVE_WINDOW)
            activeWindowChanged();
    }));
    m_watching = !m_x->isBroken();
    // Waiting for replies can move events from the socket into xcb's queue, where the socket no
    // longer announces them; this call follows the reads here and in each query.
    m_x->repliesRead();
}

X11Workspace::~X11Workspace()
{
    // First, so that a posted activation or an event no longer reaches this object. The atoms go
    // last, as the event handler reads them.
    m_lifetime.end();
    m_events.cancel();
    m_atoms.reset();
}

int X11Workspace::currentProcessIdentifier() const
{
    return static_cast<int>(getpid());
}

void X11Workspace::connectionLost()
{
    m_log.notice("X display lost, activations no longer watched");
    m_watching = false;
}

void X11Workspace::activeWindowChanged()
{
    // A burst of changes is one activation, told on a later turn: observers may do anything,
    // this object's end included.
    if (m_activationPosted)
        return;
    m_activationPosted = true;
    RunLoop::main().post(m_lifetime.whileAlive([this] {
        // Cleared before the observers run: a change during their calls posts a new turn, and an
        // observer may destroy this object, after which no member may be touched.
        m_activationPosted = false;
        activated();
    }));
}

void X11Workspace::activated()
{
    // The calls below use only this local list of weak references, so an observer may remove
    // others or destroy this object; handlers gone by then are skipped. The lock keeps a handler
    // that removes itself alive until it returns.
    std::vector<std::weak_ptr<Handler>> handlers;
    for (const auto& [id, handler] : m_observers)
        handlers.push_back(handler);
    for (const auto& weak : handlers) {
        if (auto handler = weak.lock())
            (*handler)();
    }
}

ObserverToken X11Workspace::addActivationObserver(Handler handler)
{
    const std::uint64_t id = m_nextObserver++;
    m_observers[id] = std::make_shared<Handler>(std::move(handler));
    // The token may outlive the workspace; releasing it then does nothing.
    return ObserverToken(m_lifetime.whileAlive([this, id] { m_observers.erase(id); }));
}

std::optional<RunningApplication> X11Workspace::frontmostApplication()
{
    if (!m_connection)
        return std::nullopt;
    auto reply = propertyReply(m_connection, askProperty(m_connection, m_root, m_atoms->ewmh._NET_ACTIVE_WINDOW));
    const std::optional<std::uint32_t> window = cardinal(reply);
    std::optional<RunningApplication> front;
    if (window && *window != XCB_NONE)
        front = applicationOf(*window, true);
    m_x->repliesRead();
    return front;
}

std::optional<RunningApplication> X11Workspace::applicationOf(std::uint32_t window, bool named)
{
    xcb_connection_t* c = m_connection;
    // The four requests go out together and cost one round trip. Applications set these properties
    // themselves, so each may be missing.
    const auto pidCookie = askProperty(c, window, m_atoms->ewmh._NET_WM_PID);
    const auto gtkCookie = askProperty(c, window, m_atoms->gtkApplicationId);
    const auto kdeCookie = askProperty(c, window, m_atoms->kdeDesktopFile);
    const auto classCookie = askProperty(c, window, XCB_ATOM_WM_CLASS);
    const std::optional<std::uint32_t> pid = cardinal(propertyReply(c, pidCookie));
    const std::optional<std::string> gtkId = firstText(propertyReply(c, gtkCookie));
    const std::optional<std::string> kdeId = firstText(propertyReply(c, kdeCookie));
    const std::vector<std::string> wmClass = texts(propertyReply(c, classCookie));

    RunningApplication application;
    application.processIdentifier = pid ? static_cast<int>(*pid) : 0;
    // WM_CLASS holds two strings, the instance first and the class second; an empty one is left
    // unset.
    if (!wmClass.empty() && !wmClass[0].empty())
        application.windowInstance = wmClass[0];
    if (wmClass.size() >= 2 && !wmClass[1].empty())
        application.windowClass = wmClass[1];
    const std::optional<std::string>& className = application.windowClass;

    // The first source that answers wins: the GTK id, KDE's desktop file, the flatpak scope, then
    // the window class. The cgroup file is read only when both properties are missing.
    if (gtkId)
        application.bundleIdentifier = gtkId;
    else if (kdeId)
        application.bundleIdentifier = kdeId;
    else if (auto flatpak = flatpakIdentifier(application.processIdentifier))
        application.bundleIdentifier = std::move(flatpak);
    else
        application.bundleIdentifier = className;

    // The name comes from the desktop entry, or is the window class when none is found. With named
    // false both steps are skipped, so no desktop entry is read.
    if (named && application.bundleIdentifier)
        application.localizedName = displayName(*application.bundleIdentifier);
    if (named && !application.localizedName)
        application.localizedName = className;
    return application;
}

std::optional<std::string> X11Workspace::displayName(const std::string& identifier)
{
    // A remembered nullopt counts as an answer, so an identifier without a desktop entry is not
    // searched again until the cache is cleared.
    if (auto cached = m_names.find(identifier); cached != m_names.end())
        return cached->second;
    // Any window may name itself anew: the remembered answers stay few.
    if (m_names.size() >= maxRememberedNames)
        m_names.clear();
    std::optional<std::string> name;
    // An identifier is a file name here; nothing that could leave the folder.
    if (identifier.find('/') == std::string::npos && identifier != "." && identifier != "..") {
        // The first folder with a usable entry wins; one whose file lacks a Name is passed over.
        for (const auto& folder : xdg::applicationFolders()) {
            if ((name = desktopEntryName(folder / (identifier + ".desktop"))))
                break;
        }
    }
    m_names[identifier] = name;
    return name;
}

std::vector<RunningApplication> X11Workspace::runningApplications(const std::string& bundleIdentifier)
{
    if (!m_connection)
        return {};
    auto reply = propertyReply(m_connection, askProperty(m_connection, m_root, m_atoms->ewmh._NET_CLIENT_LIST));
    std::vector<RunningApplication> matching;
    for (std::uint32_t window : cardinals(reply)) {
        // Named only once it matches: a desktop entry is read for the few, not every window.
        std::optional<RunningApplication> application = applicationOf(window, false);
        // An application without an identifier matches nothing, not even an empty string.
        if (!application || application->bundleIdentifier != bundleIdentifier)
            continue;
        // One entry for each process: a second window with the same pid is dropped, and the first
        // in the list gives the details.
        const bool known = std::any_of(matching.begin(), matching.end(), [&](const RunningApplication& other) {
            return other.processIdentifier == application->processIdentifier;
        });
        if (!known)
            matching.push_back(std::move(*application));
    }
    for (RunningApplication& application : matching) {
        // The matches share one identifier, so after the first the name comes from the cache.
        application.localizedName = displayName(bundleIdentifier);
        if (!application.localizedName)
            application.localizedName = application.windowClass;
    }
    m_x->repliesRead();
    return matching;
}

std::optional<std::vector<WindowDescription>> X11Workspace::onScreenWindows()
{
    if (!m_connection)
        return std::nullopt;
    xcb_connection_t* c = m_connection;
    const xcb_ewmh_connection_t& ewmh = m_atoms->ewmh;

    auto stackingCookie = askProperty(c, m_root, ewmh._NET_CLIENT_LIST_STACKING);
    auto desktopCookie = askProperty(c, m_root, ewmh._NET_CURRENT_DESKTOP);
    auto stacking = propertyReply(c, stackingCookie);
    const std::optional<std::uint32_t> currentDesktop = cardinal(propertyReply(c, desktopCookie));
    // This list is in mapping order, not stacking order, so front to back is then only
    // approximate.
    if (!stacking)
        stacking = propertyReply(c, askProperty(c, m_root, ewmh._NET_CLIENT_LIST));
    m_x->repliesRead();
    // Without a window manager's list there is nothing to judge.
    if (!stacking)
        return std::nullopt;
    std::vector<std::uint32_t> windows = cardinals(stacking);
    // Bottom to top in the list; front to back wanted.
    std::reverse(windows.begin(), windows.end());

    struct Pending {
        std::uint32_t window;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t pid;
        xcb_get_property_cookie_t state;
        xcb_get_property_cookie_t type;
        xcb_get_property_cookie_t desktop;
        xcb_get_property_cookie_t frame;
    };
    // All questions first, then the answers: one round trip instead of many.
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (std::uint32_t window : windows) {
        pending.push_back(Pending{window, xcb_get_window_attributes(c, window), xcb_get_geometry(c, window),
            xcb_translate_coordinates(c, window, m_root, 0, 0), askProperty(c, window, ewmh._NET_WM_PID),
            askProperty(c, window, ewmh._NET_WM_STATE), askProperty(c, window, ewmh._NET_WM_WINDOW_TYPE),
            askProperty(c, window, ewmh._NET_WM_DESKTOP), askProperty(c, window, ewmh._NET_FRAME_EXTENTS)});
    }

    std::vector<WindowDescription> descriptions;
    for (const Pending& p : pending) {
        // All eight replies are taken before the first continue; one left unread would stay in
        // xcb's memory.
        XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, p.attributes, nullptr));
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, p.geometry, nullptr));
        XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, p.origin, nullptr));
        const std::optional<std::uint32_t> pid = cardinal(propertyReply(c, p.pid));
        const std::vector<std::uint32_t> state = cardinals(propertyReply(c, p.state));
        const std::vector<std::uint32_t> types = cardinals(propertyReply(c, p.type));
        const std::optional<std::uint32_t> desktop = cardinal(propertyReply(c, p.desktop));
        const std::vector<std::uint32_t> frame = cardinals(propertyReply(c, p.frame));

        auto has = [](const std::vector<std::uint32_t>& atoms, xcb_atom_t atom) {
            return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
        };
        // Gone meanwhile, not mapped, minimised, or on another workspace: not on screen.
        if (!attributes || !geometry || !origin || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        if (has(state, ewmh._NET_WM_STATE_HIDDEN))
            continue;
        // Kept when either number is unknown. With desktop 0 current, a window on 1 is skipped and
        // one on 0xFFFFFFFF stays.
        if (desktop && currentDesktop && *desktop != allDesktops && *desktop != *currentDesktop)
            continue;

        std::int32_t layer = 0;
        // Only the first type listed counts, and a window without any is an ordinary one.
        const xcb_atom_t type = types.empty() ? ewmh._NET_WM_WINDOW_TYPE_NORMAL : types.front();
        if (type == ewmh._NET_WM_WINDOW_TYPE_DESKTOP)
            continue;
        // The order matters: a dock gets 20 even when marked as above. An ordinary or dialog
        // window marked above gets 3, and what is left, such as a tooltip or a notification
        // without that mark, gets 101.
        if (type == ewmh._NET_WM_WINDOW_TYPE_DOCK)
            layer = dockLayer;
        else if (type == ewmh._NET_WM_WINDOW_TYPE_UTILITY || type == ewmh._NET_WM_WINDOW_TYPE_TOOLBAR
            || type == ewmh._NET_WM_WINDOW_TYPE_MENU || has(state, ewmh._NET_WM_STATE_ABOVE))
            layer = floatingLayer;
        else if (type != ewmh._NET_WM_WINDOW_TYPE_NORMAL && type != ewmh._NET_WM_WINDOW_TYPE_DIALOG)
            layer = popupLayer;

        // The origin comes from translating the window's own (0, 0) to the root, because the
        // position in its geometry is relative to its parent, often a frame window.
        WindowBounds bounds{static_cast<double>(origin->dst_x), static_cast<double>(origin->dst_y),
            static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
        // The frame counts, as it does on the system's window list; a full-screen window has
        // none, whatever a window manager left in the property.
        if (frame.size() == 4 && !has(state, ewmh._NET_WM_STATE_FULLSCREEN)) {
            // The order is left, right, top, bottom. With origin (104, 130), size 800 x 600 and
            // extents 4, 4, 30, 4 the bounds become (100, 100), 808 x 634.
            bounds.x -= frame[0];
            bounds.y -= frame[2];
            bounds.width += frame[0] + frame[1];
            bounds.height += frame[2] + frame[3];
        }

        WindowDescription description;
        // No key at all when the pid is unknown, so readers must check.
        if (pid)
            description[windowOwnerPIDKey] = static_cast<std::int32_t>(*pid);
        description[windowLayerKey] = layer;
        description[windowBoundsKey] = bounds;
        descriptions.push_back(std::move(description));
    }
    m_x->repliesRead();
    return descriptions;
}

std::vector<Screen> X11Workspace::screens()
{
    if (!m_connection)
        return {};
    std::vector<Screen> result;
    // Belongs to xcb's cache for this connection and must not be freed, hence a plain pointer.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(m_connection, &xcb_randr_id);
    if (randr && randr->present) {
        XcbReply<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(m_connection, xcb_randr_query_version(m_connection, 1, 5), nullptr));
        // Monitors can be asked for from version 1.5 on: 1.4 fails the test, 1.5 and 2.0 pass.
        if (version && (version->major_version > 1 || version->minor_version >= 5)) {
            // The last argument asks for active monitors only.
            XcbReply<xcb_randr_get_monitors_reply_t> monitors(
                xcb_randr_get_monitors_reply(m_connection, xcb_randr_get_monitors(m_connection, m_root, 1), nullptr));
            if (monitors) {
                for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem > 0;
                     xcb_randr_monitor_info_next(&it)) {
                    const xcb_randr_monitor_info_t* monitor = it.data;
                    Screen screen{static_cast<double>(monitor->x), static_cast<double>(monitor->y),
                        static_cast<double>(monitor->width), static_cast<double>(monitor->height), 0};
                    // The primary display comes first, like the screen with the menu bar.
                    if (monitor->primary)
                        result.insert(result.begin(), screen);
                    else
                        result.push_back(screen);
                }
            }
        }
    }
    // Without RandR monitors the whole root window counts as one display at (0, 0).
    if (result.empty()) {
        XcbReply<xcb_get_geometry_reply_t> root(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr));
        if (root)
            result.push_back(Screen{0, 0, static_cast<double>(root->width), static_cast<double>(root->height), 0});
    }
    m_x->repliesRead();
    return result;
}

} // namespace platform
