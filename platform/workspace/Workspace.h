#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

namespace platform {

// A running application as the workspace sees it.
struct RunningApplication {
    int processIdentifier = 0;
    // The application's identifier: its desktop-entry id where it names one, else its
    // window class.
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    // The two parts of its window's WM_CLASS, where they are not empty.
    std::optional<std::string> windowInstance;
    std::optional<std::string> windowClass;
    bool operator==(const RunningApplication&) const = default;
};

struct WindowBounds {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const WindowBounds&) const = default;
};

// One on-screen window, loosely typed like the system's window list: a key may be missing
// or hold a value of an unexpected type, and readers must check.
using WindowValue = std::variant<std::int32_t, std::int64_t, double, bool, std::string, WindowBounds>;
using WindowDescription = std::map<std::string, WindowValue>;

// Keys of a window description.
inline constexpr const char* windowOwnerPIDKey = "ownerPID"; // std::int32_t
inline constexpr const char* windowLayerKey = "layer";       // integer; 0 for ordinary windows
inline constexpr const char* windowBoundsKey = "bounds";     // WindowBounds, frame included

// One display, in the coordinates of the window bounds.
struct Screen {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // Height at the top that windows cannot use (a notch or a fixed bar); 0 on most displays.
    double safeAreaTop = 0;
};

// The applications and windows of the desktop. Main thread only.
class Workspace {
public:
    using Handler = std::function<void()>;

    virtual ~Workspace() = default;

    virtual int currentProcessIdentifier() const = 0;
    // The application whose window has the focus; nullopt when none does or it cannot be told.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // Calls handler on the main run loop whenever another window becomes active.
    [[nodiscard]] virtual ObserverToken addActivationObserver(Handler handler) = 0;
    // Running applications that have that identifier.
    virtual std::vector<RunningApplication> runningApplications(const std::string& bundleIdentifier) = 0;
    // The on-screen windows, front to back, desktop elements left out; nullopt when the
    // list cannot be had.
    virtual std::optional<std::vector<WindowDescription>> onScreenWindows() = 0;
    // The displays, in the system's order.
    virtual std::vector<Screen> screens() = 0;
};

} // namespace platform
