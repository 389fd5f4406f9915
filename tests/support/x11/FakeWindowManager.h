#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace nulva::test {

// Plays a window manager's part on an X server that has none (the launcher's Xvfb): maps the
// test's own windows and keeps the EWMH root properties (client lists, active window) that a
// program reads to tell the front application. Removes those properties when it goes.
class FakeWindowManager {
public:
    FakeWindowManager();
    ~FakeWindowManager();
    FakeWindowManager(const FakeWindowManager&) = delete;
    FakeWindowManager& operator=(const FakeWindowManager&) = delete;

    bool connected() const { return !xcb_connection_has_error(m_connection); }
    xcb_window_t root() const { return m_screen->root; }
    std::uint16_t width() const { return m_screen->width_in_pixels; }
    std::uint16_t height() const { return m_screen->height_in_pixels; }

    // A mapped client window with _NET_WM_PID and WM_CLASS ("instance\0class\0").
    xcb_window_t createWindow(std::uint16_t width, std::uint16_t height, std::uint32_t pid, const std::string& wmClass);
    // A window of the screen's size in the full-screen state.
    xcb_window_t createFullScreenWindow(std::uint32_t pid, const std::string& wmClass);

    void setCardinals(xcb_window_t window, const char* property, const std::vector<std::uint32_t>& values,
                      xcb_atom_t type = XCB_ATOM_CARDINAL);
    void setAtoms(xcb_window_t window, const char* property, const std::vector<const char*>& names);
    void setText(xcb_window_t window, const char* property, xcb_atom_t type, const std::string& value);
    // _NET_ACTIVE_WINDOW; XCB_NONE for none.
    void activate(xcb_window_t window);
    void unmap(xcb_window_t window);
    xcb_atom_t atom(const char* name);

private:
    void publishClients();
    // A round trip: everything sent before is done on the server.
    void sync();

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen = nullptr;
    std::vector<xcb_window_t> m_clients;
};

} // namespace nulva::test
