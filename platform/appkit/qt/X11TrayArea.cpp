/*
 * Finds the tray by asking the X server over Qt's own connection and waiting for the replies. The
 * selection's owner window is tried first; if it is not shown on a screen, the window tree is
 * walked for other windows of the same client, which are filtered and the largest kept. Nothing is
 * cached, so a call sees the present state and pays for the round trips again. A failed request
 * gives no reply and is passed over, so windows may vanish midway.
 */
#include "platform/appkit/qt/X11TrayArea.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

namespace platform {

namespace {

// xcb hands out replies allocated with malloc, so they go back through free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template<class T>
using Reply = std::unique_ptr<T, FreeReply>;

// A desktop has a few hundred windows; a bound keeps a hostile tree from holding the start.
constexpr std::size_t windowLimit = 4096;

struct Found {
    xcb_window_t window;
    // The child of the root it lies in.
    xcb_window_t topLevel;
};

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t selectionOwner(xcb_connection_t* c, const char* name)
{
    // The 1 asks for the atom only if it exists: a name nobody has used can have no owner, and the
    // second request is spared.
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}

// Every window under root whose id the owner's connection made, level by level with the
// questions of one level sent together.
std::vector<Found> windowsOfClient(xcb_connection_t* c, xcb_window_t root, std::uint32_t client, std::uint32_t mask)
{
    std::vector<Found> found;
    std::vector<Found> level{{root, XCB_WINDOW_NONE}};
    std::size_t seen = 0;
    while (!level.empty() && seen < windowLimit) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        // Sending a whole level before reading the first answer costs about one round trip per
        // level instead of one per window.
        for (const Found& window : level)
            cookies.push_back(xcb_query_tree(c, window.window));
        std::vector<Found> next;
        for (std::size_t i = 0; i < level.size(); ++i) {
            // Past the limit the loop still runs through the level, so that the reply to each
            // request sent is taken and freed.
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookies[i], nullptr));
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            const int count = xcb_query_tree_children_length(tree.get());
            for (int k = 0; k < count && seen < windowLimit; ++k, ++seen) {
                // A child of the root is its own top level, and deeper windows inherit it. With A
                // under the root and B under A, both get A.
                const Found child{children[k], level[i].window == root ? children[k] : level[i].topLevel};
                // The bits outside the mask identify the connection: with a mask of 0x1fffff,
                // window 0x3400007 belongs to client 0x3400000.
                if ((child.window & ~mask) == client)
                    found.push_back(child);
                next.push_back(child);
            }
        }
        level = std::move(next);
    }
    return found;
}

struct Shown {
    bool viewable = false;
    bool overrideRedirect = false;
    QRect frame;
};

// Whether window is mapped with all its ancestors, and where it lies on the root in X pixels.
Shown shown(xcb_connection_t* c, xcb_window_t root, xcb_window_t window)
{
    Shown result;
    // The three requests go out before the first wait, to share one round trip. Geometry gives a
    // position relative to the parent, so the window's origin is translated to the root instead.
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto placeCookie = xcb_translate_coordinates(c, window, root, 0, 0);
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(c, placeCookie, nullptr));
    if (!attributes || !geometry || !place)
        return result;
    result.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    result.overrideRedirect = attributes->override_redirect != 0;
    result.frame = QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
    return result;
}

// X pixels to Qt's coordinates. Qt on xcb scales every screen alike (QT_SCALE_FACTOR).
QRect logical(const QRect& frame)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    if (ratio <= 0 || ratio == 1.0)
        return frame;
    // At ratio 2 a frame at 3000, 10 of 48 by 1 becomes 1500, 5 of 24 by 1: the minimum of 1 keeps
    // a thin window from turning empty.
    return QRect(int(frame.x() / ratio), int(frame.y() / ratio), qMax(1, int(frame.width() / ratio)),
                 qMax(1, int(frame.height() / ratio)));
}

bool onAScreen(const QRect& frame)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(frame))
            return true;
    }
    return false;
}

} // namespace

std::optional<QRect> x11TrayArea()
{
    xcb_connection_t* c = connection();
    if (!c || xcb_connection_has_error(c))
        return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    const xcb_window_t owner = selectionOwner(c, "_NET_SYSTEM_TRAY_S0");
    if (owner == XCB_WINDOW_NONE)
        return std::nullopt;

    const auto usable = [&](const Shown& window) {
        return window.viewable && !window.frame.isEmpty() && onAScreen(logical(window.frame));
    };
    if (const Shown itself = shown(c, root, owner); usable(itself))
        return logical(itself.frame);

    const std::uint32_t mask = setup->resource_id_mask;
    std::optional<QRect> largest;
    for (const Found& window : windowsOfClient(c, root, owner & ~mask, mask)) {
        // A top-level window of the tray's own program is a helper, not a place in a panel.
        if (window.topLevel == window.window || (window.topLevel & ~mask) == (owner & ~mask))
            continue;
        const Shown candidate = shown(c, root, window.window);
        // The window's own check comes first and can spare the requests for its top level. An
        // override-redirect top level bypasses the window manager, as menus and tooltips do, so
        // what it holds is passed over.
        if (!usable(candidate) || shown(c, root, window.topLevel).overrideRedirect)
            continue;
        const QRect frame = logical(candidate.frame);
        // On equal areas the first one found stays.
        if (!largest || frame.width() * frame.height() > largest->width() * largest->height())
            largest = frame;
    }
    return largest;
}

} // namespace platform
