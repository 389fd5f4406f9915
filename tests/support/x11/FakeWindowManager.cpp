/*
 * Opens its own X connection and writes, straight onto windows and the root, the properties a
 * window manager would keep. Each new window is labelled, mapped, added to m_clients and then
 * published in the root's client lists. The property setters and the unmapping end in a round
 * trip, so a program on another connection sees the change as soon as the call returns. A test
 * checks connected() first, because the other calls use the screen found by the constructor.
 */
#include "tests/support/x11/FakeWindowManager.h"

#include <cstdlib>
#include <cstring>

namespace nulva::test {

FakeWindowManager::FakeWindowManager()
    : m_connection(xcb_connect(nullptr, nullptr))
{
    // On a failed connection m_screen stays null, and the destructor then skips the root clean-up.
    if (!xcb_connection_has_error(m_connection))
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
}

FakeWindowManager::~FakeWindowManager()
{
    if (m_screen) {
        // The root outlives this connection; the next test starts without a window manager.
        for (const char* name : {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW", "_NET_CURRENT_DESKTOP"})
            xcb_delete_property(m_connection, m_screen->root, atom(name));
        // The deletions may still sit in xcb's output buffer; the round trip gets them to the
        // server before the connection closes.
        sync();
    }
    // xcb_connect returns an object even when it fails, and that one has to be released too.
    xcb_disconnect(m_connection);
}

xcb_window_t FakeWindowManager::createWindow(std::uint16_t width, std::uint16_t height, std::uint32_t pid,
                                             const std::string& wmClass)
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_screen->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
    // Process id and class are set before the window is mapped and listed, so a program that finds
    // it in the client list can already read both.
    setCardinals(window, "_NET_WM_PID", {pid});
    setText(window, "WM_CLASS", XCB_ATOM_STRING, wmClass);
    xcb_map_window(m_connection, window);
    m_clients.push_back(window);
    publishClients();
    return window;
}

xcb_window_t FakeWindowManager::createFullScreenWindow(std::uint32_t pid, const std::string& wmClass)
{
    const xcb_window_t window = createWindow(width(), height(), pid, wmClass);
    // Written after the window is mapped and listed, so a watcher can briefly see it at full size
    // without the state.
    setAtoms(window, "_NET_WM_STATE", {"_NET_WM_STATE_FULLSCREEN"});
    return window;
}

void FakeWindowManager::setCardinals(xcb_window_t window, const char* property, const std::vector<std::uint32_t>& values,
                                     xcb_atom_t type)
{
    // Format 32 makes the length a count of 32-bit items, not bytes.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(property), type, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
    sync();
}

void FakeWindowManager::setAtoms(xcb_window_t window, const char* property, const std::vector<const char*>& names)
{
    std::vector<std::uint32_t> atoms;
    for (const char* name : names)
        atoms.push_back(atom(name));
    setCardinals(window, property, atoms, XCB_ATOM_ATOM);
}

void FakeWindowManager::setText(xcb_window_t window, const char* property, xcb_atom_t type, const std::string& value)
{
    // Format 8 counts bytes, and size() includes embedded nulls, so both parts of a WM_CLASS value
    // arrive whole.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(property), type, 8,
                        static_cast<std::uint32_t>(value.size()), value.data());
    sync();
}

void FakeWindowManager::activate(xcb_window_t window)
{
    setCardinals(m_screen->root, "_NET_ACTIVE_WINDOW", {window}, XCB_ATOM_WINDOW);
}

void FakeWindowManager::unmap(xcb_window_t window)
{
    // Only the mapping changes: the window stays in m_clients and in the published lists.
    xcb_unmap_window(m_connection, window);
    sync();
}

xcb_atom_t FakeWindowManager::atom(const char* name)
{
    // The 0 asks the server to create the atom if it does not exist yet; XCB_NONE comes back only
    // when there is no reply.
    auto cookie = xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return result;
}

void FakeWindowManager::publishClients()
{
    std::vector<std::uint32_t> clients(m_clients.begin(), m_clients.end());
    setCardinals(m_screen->root, "_NET_CLIENT_LIST", clients, XCB_ATOM_WINDOW);
    // Both lists hold creation order, and activate() does not restack them.
    setCardinals(m_screen->root, "_NET_CLIENT_LIST_STACKING", clients, XCB_ATOM_WINDOW);
}

void FakeWindowManager::sync()
{
    // The server handles one connection's requests in order, so this reply, itself thrown away,
    // proves the earlier ones are done.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace nulva::test
