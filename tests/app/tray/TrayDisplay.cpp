/*
 * Finds windows on the X display and feeds it mouse and keyboard input on a test's behalf. The
 * lookups go over the XCB connection that Qt already holds, walk the window tree, match a text
 * property and return frames by value. The input functions use a second, Xlib connection with
 * XTest, opened at first use and kept. Without an X connection the lookups give empty results and
 * the input functions do nothing. Input is sent without waiting for the target's reaction, so a
 * caller has to wait before it checks the effect.
 */
#include "TrayDisplay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

#include <functional>
#include <vector>

#include <QGuiApplication>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

// Xlib defines macros (Bool, Status, None) that Qt's headers must not see.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace nulva::test::TrayDisplay {

namespace {

// Null when Qt runs on a platform other than X11. The connection belongs to Qt, so it must not be
// closed here.
xcb_connection_t* connection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// This is the root of the first screen; windows on further screens are not searched. The setup
// data belongs to the connection and is not freed.
xcb_window_t rootOf(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name)
{
    // The 1 asks for existing atoms only, so looking up a name no client has used yields
    // XCB_ATOM_NONE instead of creating it on the server.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    return value;
}

// Returns the raw bytes, embedded NULs included, which WM_CLASS needs. A missing property, a
// vanished window and a format other than 8 bits all give an empty string. The 256 counts 4-byte
// units, so at most 1024 bytes are read.
std::string stringProperty(xcb_connection_t* c, xcb_window_t window, const char* name)
{
    const xcb_atom_t property = atomNamed(c, name);
    if (property == XCB_ATOM_NONE)
        return {};
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 256), nullptr);
    std::string value;
    if (reply && reply->format == 8)
        value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     std::size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
}

// Viewable means that the window and all its ancestors are mapped. A window destroyed in the
// meantime gives no reply and counts as not shown.
bool viewable(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return shown;
}

// The window's frame in root coordinates.
std::optional<QRect> frameOnRoot(xcb_connection_t* c, xcb_window_t window)
{
    // Geometry positions are relative to the parent, so only the size is taken from here and the
    // origin is translated. A child at (4, 3) in a borderless parent at (100, 50) comes out at
    // (104, 53). The window may vanish between the two requests, hence the second null check.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geometry)
        return std::nullopt;
    const QSize size(geometry->width, geometry->height);
    std::free(geometry);
    xcb_translate_coordinates_reply_t* moved = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, rootOf(c), 0, 0), nullptr);
    if (!moved)
        return std::nullopt;
    const QRect frame(QPoint(moved->dst_x, moved->dst_y), size);
    std::free(moved);
    return frame;
}

// Visits every window below root, depth first, with its parent.
void visit(xcb_connection_t* c, xcb_window_t window, const std::function<bool(xcb_window_t, xcb_window_t)>& found,
           bool& done)
{
    // No reply means the window went away during the walk, and its subtree is skipped. The flag
    // done is shared by all levels of the recursion, so one match ends the whole walk. The
    // children array lies inside tree, which therefore is freed last.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int i = 0; i < count && !done; ++i) {
        done = found(children[i], window);
        if (!done)
            visit(c, children[i], found, done);
    }
    std::free(tree);
}

Display* display()
{
    // Opened once; a failed attempt is remembered too, so later calls do not retry.
    static Display* shared = XOpenDisplay(nullptr);
    return shared;
}

// The pointer enters the window before the press, as a hand would bring it.
void bringPointer(Display* d, QPoint at)
{
    // The -1 leaves the pointer on its current screen. XSync waits until the server has handled
    // the motion, so the pause that follows is time for the window's client to react to it.
    XTestFakeMotionEvent(d, -1, at.x(), at.y(), CurrentTime);
    XSync(d, False);
    QThread::msleep(200);
}

} // namespace

// Looks only at direct children of the root, so a window that a window manager has put inside a
// frame is not found. For direct children the geometry is already in root coordinates and needs no
// translation. Children come bottom to top, so the lowest match wins.
std::optional<QRect> shownWindow(const std::string& role)
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const xcb_window_t root = rootOf(c);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return std::nullopt;
    std::optional<QRect> found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        const xcb_window_t window = children[i];
        if (stringProperty(c, window, "WM_WINDOW_ROLE") != role)
            continue;
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        // This local hides the function viewable() for the rest of the loop body.
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable)
            continue;
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        if (geometry)
            found = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
        std::free(geometry);
    }
    std::free(tree);
    return found;
}

std::vector<QRect> shownWindowsNamed(const std::string& name)
{
    std::vector<QRect> frames;
    xcb_connection_t* c = connection();
    if (!c)
        return frames;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, rootOf(c)), nullptr);
    if (!tree)
        return frames;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        // The name is compared byte for byte, whatever text type the property has. Windows that
        // vanish before their frame is read are left out.
        if (stringProperty(c, children[i], "WM_NAME") != name || !viewable(c, children[i]))
            continue;
        if (const std::optional<QRect> frame = frameOnRoot(c, children[i]))
            frames.push_back(*frame);
    }
    std::free(tree);
    return frames;
}

bool selectionOwned(const std::string& selection)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_atom_t atom = atomNamed(c, selection.c_str());
    // A name that was never interned cannot have an owner, so there is nothing to ask.
    if (atom == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

std::optional<QRect> embeddedWindow(const std::string& instance)
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const xcb_window_t root = rootOf(c);
    std::optional<QRect> frame;
    bool done = false;
    visit(c, root, [&](xcb_window_t window, xcb_window_t parent) {
        // Returning false passes over a top-level window but not its children, which is how the
        // docked ones below it are reached.
        if (parent == root || !viewable(c, window))
            return false;
        const std::string wmClass = stringProperty(c, window, "WM_CLASS");
        // WM_CLASS holds the instance and the class, each ended by a NUL: "app\0App\0" is cut at
        // index 3 and gives "app". Without a NUL the whole string is compared.
        if (wmClass.substr(0, wmClass.find('\0')) != instance)
            return false;
        frame = frameOnRoot(c, window);
        return frame.has_value();
    }, done);
    return frame;
}

std::optional<QRect> shownPopUp(const std::string& instance)
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const xcb_window_t root = rootOf(c);
    std::optional<QRect> frame;
    bool done = false;
    visit(c, root, [&](xcb_window_t window, xcb_window_t parent) {
        // Deeper windows are rejected, yet visit() still queries their subtrees until a match ends
        // the walk.
        if (parent != root)
            return false;
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        // Window managers leave override-redirect windows unframed, so a pop-up stays a direct
        // child of the root.
        const bool popUp = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && attributes->override_redirect;
        std::free(attributes);
        const std::string wmClass = popUp ? stringProperty(c, window, "WM_CLASS") : std::string();
        if (!popUp || wmClass.substr(0, wmClass.find('\0')) != instance)
            return false;
        frame = frameOnRoot(c, window);
        return frame.has_value();
    }, done);
    return frame;
}

// Reads the first match only. An empty result can mean no such window, no states or no X
// connection.
std::vector<std::string> windowStates(const std::string& role)
{
    std::vector<std::string> names;
    xcb_connection_t* c = connection();
    if (!c)
        return names;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, rootOf(c)), nullptr);
    if (!tree)
        return names;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        if (stringProperty(c, children[i], "WM_WINDOW_ROLE") != role || !viewable(c, children[i]))
            continue;
        // At most 64 atoms are read. If no client has interned _NET_WM_STATE, the request fails
        // and the reply is null, which leaves the list empty.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], atomNamed(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
        if (reply && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The length is in bytes and each atom takes 4, so 12 bytes are 3 atoms.
            for (int k = 0; k < xcb_get_property_value_length(reply) / 4; ++k) {
                xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[k]), nullptr);
                // Atom names in the reply are not NUL-terminated, so the length must be passed
                // along.
                if (name)
                    names.emplace_back(xcb_get_atom_name_name(name), std::size_t(xcb_get_atom_name_name_length(name)));
                std::free(name);
            }
        }
        std::free(reply);
        break;
    }
    std::free(tree);
    return names;
}

void drag(QPoint from, QPoint to)
{
    Display* d = display();
    if (!d)
        return;
    bringPointer(d, from);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    for (int step = 1; step <= 8; ++step) {
        // Multiplying before dividing makes step 8 land exactly on to. From (10, 10) to (90, 10),
        // step 1 is (20, 10) and step 8 is (90, 10). The motions in between matter because
        // toolkits start a drag only after some movement with the button held.
        const QPoint at = from + (to - from) * step / 8;
        XTestFakeMotionEvent(d, -1, at.x(), at.y(), CurrentTime);
        XSync(d, False);
        QThread::msleep(30);
    }
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

void click(QPoint at, int button)
{
    Display* d = display();
    if (!d)
        return;
    bringPointer(d, at);
    // Press and release follow each other without a pause; XFlush sends them but does not wait for
    // the server.
    XTestFakeButtonEvent(d, unsigned(button), True, CurrentTime);
    XTestFakeButtonEvent(d, unsigned(button), False, CurrentTime);
    XFlush(d);
}

void pressEscape()
{
    Display* d = display();
    if (!d)
        return;
    // XTest takes keycodes, which depend on the keyboard map, so the keysym is looked up at each
    // call. The key goes to whichever window has the focus or a keyboard grab.
    const KeyCode escape = XKeysymToKeycode(d, XK_Escape);
    XTestFakeKeyEvent(d, escape, True, CurrentTime);
    XTestFakeKeyEvent(d, escape, False, CurrentTime);
    XFlush(d);
}

QPoint pointer()
{
    xcb_connection_t* c = connection();
    if (!c)
        return {};
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, rootOf(c)), nullptr);
    // A failed query gives (0, 0), which cannot be told from a pointer in the top left corner.
    const QPoint at = reply ? QPoint(reply->root_x, reply->root_y) : QPoint();
    std::free(reply);
    return at;
}

} // namespace nulva::test::TrayDisplay
