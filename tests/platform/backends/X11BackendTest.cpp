/*
 * Checks the session probe, the session monitor and the workspace against a live X server. The
 * workspace tests set up windows and root properties through the fixture's window manager, then
 * read them back through the workspace, which sees them only by way of the server. Changes arrive
 * as events, so a test that expects one turns the virtual run loop with waitUntil until the new
 * state shows or the wait gives up. The fixture points the desktop-entry lookup at a temporary
 * folder, so display names don't depend on what the machine has installed.
 */
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "tests/support/x11/FakeWindowManager.h"

// Runs under backend_env.py xvfb: an X server without a window manager. The test plays the
// window manager's part (FakeWindowManager): it maps the windows and keeps the EWMH root
// properties.

namespace platform {
namespace {

using nulva::test::waitUntil;

using nulva::test::FakeWindowManager;

// Returns the first window whose owner is pid, or nullptr. A window without an owner key is
// skipped. The pointer goes into the caller's vector, so it is dead once that vector is reassigned
// or destroyed.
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

    std::filesystem::path dataHome() const { return m_data.path(); }

    VirtualRunLoop loop;
    CapturingLogSink log;
    FakeWindowManager wm;

private:
    // Must stay the first of the three: the initialiser of m_dataHome reads its path, and members
    // are built in order of declaration.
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
    // A failed read counts as 0, which can never reach the target of at least 1.0, so only a real
    // reading ends the wait.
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
    // A fresh monitor, built after the variable is set. The server has been idle for half a second
    // or more by now, so an exact 0.0 shows that its idle time is not used.
    LinuxSessionMonitor session;
    EXPECT_EQ(session.secondsSinceLastInput(), 0.0);
    unsetenv("XDG_SESSION_TYPE");
    EXPECT_EQ(log.count("no idle time source, never idle"), 1u);
}

// Sockets this process holds open: its connections to the X server among them.
int openSockets()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // Each entry is a symbolic link, and that of a socket reads like socket:[12345]. The error
        // overload gives an empty path when a link cannot be read, which adds 0 instead of
        // throwing.
        count += std::filesystem::read_symlink(entry.path(), error).string().starts_with("socket:");
    }
    return count;
}

// The session probe and the workspace ask on one X connection, and an activation that arrives
// while the probe waits for its answer still reaches the workspace's observers.
TEST_F(X11BackendTest, TheProbesShareOneConnectionAndLoseNoActivation)
{
    ASSERT_TRUE(wm.connected());
    // The explicit length keeps the embedded NULs, which end the two parts of WM_CLASS: 5 + 1 + 5
    // + 1 = 12. Without it the string would stop after the first part.
    const xcb_window_t first = wm.createWindow(300, 200, 4321, std::string("first\0First\0", 12));
    const xcb_window_t second = wm.createWindow(300, 200, 8765, std::string("second\0Second\0", 14));
    wm.activate(first);

    // Taken once wm has connected, so its own socket is in the baseline and the difference counts
    // only what the objects below open.
    const int socketsBefore = openSockets();
    X11SessionProbe probe;
    X11Workspace workspace;
    LinuxSessionMonitor session;
    ASSERT_TRUE(probe.hasDisplay());
    ASSERT_TRUE(workspace.hasDisplay());
    EXPECT_EQ(openSockets(), socketsBefore + 1) << "one connection for all of them";

    int activations = 0;
    ObserverToken observer = workspace.addActivationObserver([&] { ++activations; });
    loop.drain();
    wm.activate(second);
    // Round trips on the shared connection may take the event out of the socket with the answer.
    for (int i = 0; i < 20; ++i)
        probe.idleSeconds();
    // An event read during a round trip no longer makes the socket readable, so a workspace that
    // waited on the descriptor alone would miss it.
    ASSERT_TRUE(waitUntil(loop, [&] { return activations > 0; }));
    EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, 8765);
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

    const RunningApplication zoom{1234, "zoom", "zoom", "zoom", "zoom"};
    EXPECT_EQ(workspace.frontmostApplication(), zoom);
    EXPECT_EQ(workspace.currentProcessIdentifier(), getpid());

    wm.activate(player);
    ASSERT_TRUE(waitUntil(loop, [&] { return activations > 0; }));
    EXPECT_EQ(workspace.frontmostApplication(),
              (RunningApplication{5678, "org.example.Player", "Example Player", "player", "Player"}))
        << "both parts of WM_CLASS beside the desktop-entry id";

    EXPECT_EQ(workspace.runningApplications("zoom"), std::vector<RunningApplication>{zoom});
    EXPECT_EQ(workspace.runningApplications("org.example.Player").front().localizedName, "Example Player");
    EXPECT_EQ(workspace.runningApplications("org.example.Player").size(), 1u);
    EXPECT_TRUE(workspace.runningApplications("Player").empty()) << "the desktop-entry id wins over the class";

    wm.activate(XCB_NONE);
    ASSERT_TRUE(waitUntil(loop, [&] { return !workspace.frontmostApplication().has_value(); }));

    observer = ObserverToken();
    const int seen = activations;
    wm.activate(call);
    // A call that must not happen cannot be waited for, so this waits for the switch itself; the
    // drain then runs whatever is still queued before the count is compared.
    ASSERT_TRUE(waitUntil(loop, [&] { return workspace.frontmostApplication().has_value(); }));
    loop.drain();
    EXPECT_EQ(activations, seen) << "a dropped observer hears nothing";
}

// The display name is read on the main thread from a file that a window's id names: a pipe
// there must not block it, and a name once read is not read again.
TEST_F(X11BackendTest, ADesktopEntryThatIsAPipeNamesNothingAndBlocksNothing)
{
    ASSERT_TRUE(wm.connected());
    const std::filesystem::path pipe = dataHome() / "applications" / "org.example.Pipe.desktop";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const xcb_window_t window = wm.createWindow(300, 200, 4321, std::string("pipe\0Pipe\0", 10));
    wm.setText(window, "_GTK_APPLICATION_ID", wm.atom("UTF8_STRING"), "org.example.Pipe");
    wm.activate(window);

    X11Workspace workspace;
    // Opening a pipe for reading can block until a writer comes. On its own thread, a stall leaves
    // this one free to time out; the workspace is not touched here until get() has returned.
    auto front = std::async(std::launch::async, [&] { return workspace.frontmostApplication(); });
    if (!waitUntil(loop, [&] { return front.wait_for(std::chrono::seconds(0)) == std::future_status::ready; })) {
        // Lets the stalled reader go, so that the test ends.
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        // With O_NONBLOCK the open fails instead of waiting when nobody reads. Opening and closing
        // the write end gives a stalled reader end of file; it has to finish, because the
        // destructor of a future from std::async waits for its task.
        if (writer >= 0)
            ::close(writer);
        FAIL() << "the desktop entry's pipe blocked the front application";
    }
    const std::optional<RunningApplication> application = front.get();
    ASSERT_TRUE(application.has_value());
    EXPECT_EQ(application->bundleIdentifier, "org.example.Pipe");
    EXPECT_EQ(application->localizedName, "Pipe") << "the class, as for no entry";

    // Replaced by an entry, the name first read is kept.
    std::filesystem::remove(pipe);
    std::ofstream(pipe) << "[Desktop Entry]\nType=Application\nName=Piper\n";
    EXPECT_EQ(workspace.frontmostApplication()->localizedName, "Pipe");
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
    // As large as the screen too, but its type puts it on a layer other than 0, so size and layer
    // together tell it from the full-screen video.
    const xcb_window_t dock = wm.createWindow(wm.width(), wm.height(), 3333, std::string("panel\0Panel\0", 12));
    wm.setAtoms(dock, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    const xcb_window_t desktop = wm.createWindow(wm.width(), wm.height(), 4444, std::string("desk\0Desk\0", 10));
    wm.setAtoms(desktop, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DESKTOP"});
    const xcb_window_t minimised = wm.createWindow(wm.width(), wm.height(), 5555, std::string("min\0Min\0", 8));
    wm.setAtoms(minimised, "_NET_WM_STATE", {"_NET_WM_STATE_HIDDEN"});
    const xcb_window_t elsewhere = wm.createWindow(wm.width(), wm.height(), 6666, std::string("far\0Far\0", 8));
    wm.setCardinals(elsewhere, "_NET_WM_DESKTOP", {1});
    // 0xFFFFFFFF is the EWMH value for a window on all desktops, so this one counts as being on
    // the current desktop.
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
    // Had the left-over extents been applied, this would be {-2, -30, width + 4, height + 32}.
    EXPECT_EQ(std::get<WindowBounds>(video->at(windowBoundsKey)), (WindowBounds{0, 0, screens[0].width, screens[0].height}));

    const WindowDescription* term = windowOf(*windows, 1111);
    ASSERT_NE(term, nullptr);
    // The extents are left, right, top, bottom: x = 0 - 2, y = 0 - 30, width = 640 + 2 + 2 = 644,
    // height = 480 + 30 + 2 = 512.
    EXPECT_EQ(std::get<WindowBounds>(term->at(windowBoundsKey)), (WindowBounds{-2, -30, 644, 512})) << "frame included";

    const WindowDescription* panel = windowOf(*windows, 3333);
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(std::get<std::int32_t>(panel->at(windowLayerKey)), 0);

    wm.unmap(small);
    // Assigning here ends the life of the descriptions that video, term and panel point to, so
    // they must not be used from here on.
    windows = workspace.onScreenWindows();
    ASSERT_TRUE(windows.has_value());
    EXPECT_EQ(windowOf(*windows, 1111), nullptr);
}

TEST_F(X11BackendTest, WithoutAWindowManagerThereIsNoWindowList)
{
    X11Workspace workspace;
    ASSERT_TRUE(workspace.hasDisplay());
    // nullopt says that the list is unknown, which an empty vector would not. The screens come
    // from the server and are still there.
    EXPECT_EQ(workspace.onScreenWindows(), std::nullopt);
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
    EXPECT_EQ(workspace.screens().size(), 1u);
}

} // namespace
} // namespace platform
