#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/session/LinuxSessionMonitor.h"
#include "platform/session/X11SessionProbe.h"
#include "platform/workspace/X11Workspace.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

// Runs under backend_env.py xvfb: an X server without a window manager. The test plays the
// window manager's part: it maps the windows and keeps the EWMH root properties.

namespace platform {
namespace {

using nulva::test::waitUntil;

class FakeWindowManager {
public:
    FakeWindowManager()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    }
    ~FakeWindowManager()
    {
        // The root outlives this connection; the next test starts without a window manager.
        for (const char* name : {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW", "_NET_CURRENT_DESKTOP"})
            xcb_delete_property(m_connection, m_screen->root, atom(name));
        sync();
        xcb_disconnect(m_connection);
    }

    bool connected() const { return !xcb_connection_has_error(m_connection); }
    xcb_window_t root() const { return m_screen->root; }
    std::uint16_t width() const { return m_screen->width_in_pixels; }
    std::uint16_t height() const { return m_screen->height_in_pixels; }

    xcb_window_t createWindow(std::uint16_t width, std::uint16_t height, std::uint32_t pid, const std::string& wmClass)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_screen->root, 0, 0, width, height, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
        setCardinals(window, "_NET_WM_PID", {pid});
        setText(window, "WM_CLASS", XCB_ATOM_STRING, wmClass);
        xcb_map_window(m_connection, window);
        m_clients.push_back(window);
        publishClients();
        return window;
    }

    void setCardinals(xcb_window_t window, const char* property, const std::vector<std::uint32_t>& values,
        xcb_atom_t type = XCB_ATOM_CARDINAL)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(property), type, 32,
            static_cast<std::uint32_t>(values.size()), values.data());
        sync();
    }

    void setAtoms(xcb_window_t window, const char* property, const std::vector<const char*>& names)
    {
        std::vector<std::uint32_t> atoms;
        for (const char* name : names)
            atoms.push_back(atom(name));
        setCardinals(window, property, atoms, XCB_ATOM_ATOM);
    }

    void setText(xcb_window_t window, const char* property, xcb_atom_t type, const std::string& value)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(property), type, 8,
            static_cast<std::uint32_t>(value.size()), value.data());
        sync();
    }

    void activate(xcb_window_t window)
    {
        setCardinals(m_screen->root, "_NET_ACTIVE_WINDOW", {window}, XCB_ATOM_WINDOW);
    }

    void unmap(xcb_window_t window)
    {
        xcb_unmap_window(m_connection, window);
        sync();
    }

    xcb_atom_t atom(const char* name)
    {
        auto cookie = xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
        const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return result;
    }

private:
    void publishClients()
    {
        std::vector<std::uint32_t> clients(m_clients.begin(), m_clients.end());
        setCardinals(m_screen->root, "_NET_CLIENT_LIST", clients, XCB_ATOM_WINDOW);
        setCardinals(m_screen->root, "_NET_CLIENT_LIST_STACKING", clients, XCB_ATOM_WINDOW);
    }

    // A round trip: everything sent before is done on the server.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen = nullptr;
    std::vector<xcb_window_t> m_clients;
};

const WindowDescription* windowOf(const std::vector<WindowDescription>& windows, std::int32_t pid)
{
    for (const WindowDescription& window : windows) {
        auto owner = window.find(windowOwnerPIDKey);
        if (owner != window.end() && std::get<std::int32_t>(owner->second) == pid)
            return &window;
    }
    return nullptr;
}

class X11BackendTest : public testing::Test {
protected:
    X11BackendTest()
    {
        // A desktop entry gives the player its display name.
        m_data.write("applications/org.example.Player.desktop",
                     "[Desktop Entry]\nType=Application\nName=Example Player\nName[de]=Beispielspieler\n");
    }

    VirtualRunLoop loop;
    CapturingLogSink log;
    FakeWindowManager wm;

private:
    nulva::test::TempFolder m_data;
    nulva::test::ScopedEnv m_dataHome{"XDG_DATA_HOME", m_data.path().string()};
    nulva::test::ScopedEnv m_dataDirs{"XDG_DATA_DIRS", "/nonexistent"};
};

TEST_F(X11BackendTest, IdleTimeGrowsWithoutInput)
{
    X11SessionProbe probe;
    ASSERT_TRUE(probe.hasDisplay());
    const std::optional<double> first = probe.idleSeconds();
    ASSERT_TRUE(first.has_value());
    EXPECT_GE(*first, 0.0);
    EXPECT_TRUE(waitUntil(loop, [&] { return probe.idleSeconds().value_or(0) >= *first + 1.0; }));
}

TEST_F(X11BackendTest, TheSessionTakesIdleTimeFromTheXServerButNotInAWaylandSession)
{
    X11SessionProbe probe;
    ASSERT_TRUE(waitUntil(loop, [&] { return probe.idleSeconds().value_or(0) >= 0.5; }));
    {
        LinuxSessionMonitor session;
        EXPECT_GE(session.secondsSinceLastInput(), 0.5);
    }
    // XWayland would count only the input of X clients.
    setenv("XDG_SESSION_TYPE", "wayland", 1);
    LinuxSessionMonitor session;
    EXPECT_EQ(session.secondsSinceLastInput(), 0.0);
    unsetenv("XDG_SESSION_TYPE");
    EXPECT_EQ(log.count("no idle time source, never idle"), 1u);
}

TEST_F(X11BackendTest, FrontApplicationAndItsActivations)
{
    ASSERT_TRUE(wm.connected());
    const xcb_window_t call = wm.createWindow(640, 480, 1234, std::string("zoom\0zoom\0", 10));
    const xcb_window_t player = wm.createWindow(300, 200, 5678, std::string("player\0Player\0", 14));
    wm.setText(player, "_GTK_APPLICATION_ID", wm.atom("UTF8_STRING"), "org.example.Player");
    wm.activate(call);

    X11Workspace workspace;
    ASSERT_TRUE(workspace.hasDisplay());
    int activations = 0;
    ObserverToken observer = workspace.addActivationObserver([&] { ++activations; });
    ASSERT_TRUE(waitUntil(loop, [&] { return workspace.isWatching(); }));

    EXPECT_EQ(workspace.frontmostApplication(), (RunningApplication{1234, "zoom", "zoom"}));
    EXPECT_EQ(workspace.currentProcessIdentifier(), getpid());

    wm.activate(player);
    ASSERT_TRUE(waitUntil(loop, [&] { return activations > 0; }));
    EXPECT_EQ(workspace.frontmostApplication(), (RunningApplication{5678, "org.example.Player", "Example Player"}));

    EXPECT_EQ(workspace.runningApplications("zoom"), (std::vector<RunningApplication>{{1234, "zoom", "zoom"}}));
    EXPECT_EQ(workspace.runningApplications("org.example.Player").size(), 1u);
    EXPECT_TRUE(workspace.runningApplications("Player").empty()) << "the desktop-entry id wins over the class";

    wm.activate(XCB_NONE);
    ASSERT_TRUE(waitUntil(loop, [&] { return !workspace.frontmostApplication().has_value(); }));

    observer = ObserverToken();
    const int seen = activations;
    wm.activate(call);
    ASSERT_TRUE(waitUntil(loop, [&] { return workspace.frontmostApplication().has_value(); }));
    loop.drain();
    EXPECT_EQ(activations, seen) << "a dropped observer hears nothing";
}

TEST_F(X11BackendTest, AFullScreenWindowHasTheScreensSize)
{
    ASSERT_TRUE(wm.connected());
    const xcb_window_t small = wm.createWindow(640, 480, 1111, std::string("term\0Term\0", 10));
    const xcb_window_t full = wm.createWindow(wm.width(), wm.height(), 2222, std::string("video\0Video\0", 12));
    wm.setAtoms(full, "_NET_WM_STATE", {"_NET_WM_STATE_FULLSCREEN"});
    // Left over from before it went full screen; a full-screen window has no frame.
    wm.setCardinals(full, "_NET_FRAME_EXTENTS", {2, 2, 30, 2});
    wm.setCardinals(small, "_NET_FRAME_EXTENTS", {2, 2, 30, 2});
    const xcb_window_t dock = wm.createWindow(wm.width(), wm.height(), 3333, std::string("panel\0Panel\0", 12));
    wm.setAtoms(dock, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    const xcb_window_t desktop = wm.createWindow(wm.width(), wm.height(), 4444, std::string("desk\0Desk\0", 10));
    wm.setAtoms(desktop, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DESKTOP"});
    const xcb_window_t minimised = wm.createWindow(wm.width(), wm.height(), 5555, std::string("min\0Min\0", 8));
    wm.setAtoms(minimised, "_NET_WM_STATE", {"_NET_WM_STATE_HIDDEN"});
    const xcb_window_t elsewhere = wm.createWindow(wm.width(), wm.height(), 6666, std::string("far\0Far\0", 8));
    wm.setCardinals(elsewhere, "_NET_WM_DESKTOP", {1});
    const xcb_window_t everywhere = wm.createWindow(100, 100, 7777, std::string("all\0All\0", 8));
    wm.setCardinals(everywhere, "_NET_WM_DESKTOP", {0xFFFFFFFF});
    wm.setCardinals(wm.root(), "_NET_CURRENT_DESKTOP", {0});

    X11Workspace workspace;
    const std::vector<Screen> screens = workspace.screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].width, wm.width());
    EXPECT_EQ(screens[0].height, wm.height());

    std::optional<std::vector<WindowDescription>> windows = workspace.onScreenWindows();
    ASSERT_TRUE(windows.has_value());
    ASSERT_EQ(windows->size(), 4u) << "the desktop, the minimised window and the one on another workspace are left out";
    EXPECT_EQ(std::get<std::int32_t>(windows->front().at(windowOwnerPIDKey)), 7777) << "front to back";

    const WindowDescription* video = windowOf(*windows, 2222);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(std::get<std::int32_t>(video->at(windowLayerKey)), 0);
    EXPECT_EQ(std::get<WindowBounds>(video->at(windowBoundsKey)), (WindowBounds{0, 0, screens[0].width, screens[0].height}));

    const WindowDescription* term = windowOf(*windows, 1111);
    ASSERT_NE(term, nullptr);
    EXPECT_EQ(std::get<WindowBounds>(term->at(windowBoundsKey)), (WindowBounds{-2, -30, 644, 512})) << "frame included";

    const WindowDescription* panel = windowOf(*windows, 3333);
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(std::get<std::int32_t>(panel->at(windowLayerKey)), 0);

    wm.unmap(small);
    windows = workspace.onScreenWindows();
    ASSERT_TRUE(windows.has_value());
    EXPECT_EQ(windowOf(*windows, 1111), nullptr);
}

TEST_F(X11BackendTest, WithoutAWindowManagerThereIsNoWindowList)
{
    X11Workspace workspace;
    ASSERT_TRUE(workspace.hasDisplay());
    EXPECT_EQ(workspace.onScreenWindows(), std::nullopt);
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
    EXPECT_EQ(workspace.screens().size(), 1u);
}

} // namespace
} // namespace platform
