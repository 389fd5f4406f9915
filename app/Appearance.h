#pragma once

#include <functional>
#include <string>

#include "ui/style/AppearanceMode.h"

namespace nulva {

inline constexpr const char* appearanceKey = "nulva.appearance";
inline constexpr const char* appearanceChangedNotification = "studio.quorvale.Nulva.appearanceChanged";

// The stored appearance's index: "auto" 0, "light" 1, "dark" 2; anything else 0.
int appearanceIndex(const std::string& stored);
AppearanceMode appearanceModeForIndex(int index);

// The toolkit side of the appearance: the program's windows and the desktop's theme.
class AppearanceHost {
public:
    virtual ~AppearanceHost() = default;
    // Gives every top-level window but the status bar's the look of mode (automatic: the
    // system's).
    virtual void applyToWindows(AppearanceMode mode) = 0;
    // Once per process: re-applies the applied mode to each window that becomes active,
    // and reports each change of the desktop's theme (dark or not) through themeChanged.
    virtual void installObservers(std::function<void(bool dark)> themeChanged) = 0;
};

// The host the program installed; null (nothing to apply to) until then.
AppearanceHost* appearanceHost();
AppearanceHost* setAppearanceHost(AppearanceHost* host);

// Applies an appearance index to the windows, posts the appearance change and, the first
// time, installs the observers.
void applyAppearance(int index);

// The desktop's theme changed: windows that follow the system take it, and the change is
// posted.
void systemAppearanceChanged(bool dark);

// Whether the observers are installed (the first applyAppearance did it).
bool appearanceObserversInstalled();

} // namespace nulva
