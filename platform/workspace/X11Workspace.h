#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/workspace/Workspace.h"

struct xcb_connection_t;

namespace platform {

class X11Connection;

// The workspace of an X11 desktop (or XWayland) through EWMH: the active window's
// application, the window manager's client list and the RandR monitors. An application is
// named by its desktop-entry id where its window gives one (_GTK_APPLICATION_ID,
// _KDE_NET_WM_DESKTOP_FILE, a Flatpak id), else by its WM_CLASS class, and carries both parts
// of its WM_CLASS; its display name is the desktop entry's Name, else the class. It asks on the
// program's one X connection (X11Connection), where the main run loop watches the activations
// (no thread waits for them).
// Without a display there is no front application and no window list, which is logged once.
// Main thread only.
class X11Workspace final : public Workspace {
public:
    X11Workspace();
    ~X11Workspace() override;

    X11Workspace(const X11Workspace&) = delete;
    X11Workspace& operator=(const X11Workspace&) = delete;

    int currentProcessIdentifier() const override;
    std::optional<RunningApplication> frontmostApplication() override;
    ObserverToken addActivationObserver(Handler handler) override;
    std::vector<RunningApplication> runningApplications(const std::string& bundleIdentifier) override;
    std::optional<std::vector<WindowDescription>> onScreenWindows() override;
    std::vector<Screen> screens() override;

    bool hasDisplay() const { return m_connection != nullptr; }
    // Activations are being watched.
    bool isWatching() const { return m_watching; }

private:
    struct Atoms;

    // named: with its display name, which may read a desktop entry.
    std::optional<RunningApplication> applicationOf(std::uint32_t window, bool named);
    std::optional<std::string> displayName(const std::string& identifier);
    void activeWindowChanged();
    void connectionLost();
    void activated();

    std::shared_ptr<X11Connection> m_x;
    xcb_connection_t* m_connection = nullptr;
    std::unique_ptr<Atoms> m_atoms;
    std::uint32_t m_root = 0;
    // Display names by identifier, read once each.
    std::map<std::string, std::optional<std::string>> m_names;
    static constexpr std::size_t maxRememberedNames = 256;
    std::map<std::uint64_t, std::shared_ptr<Handler>> m_observers;
    std::uint64_t m_nextObserver = 1;
    Logger m_log;
    TimerToken m_events;
    bool m_activationPosted = false;
    bool m_watching = false;
    Lifetime m_lifetime;
};

} // namespace platform
