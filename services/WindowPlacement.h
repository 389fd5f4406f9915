#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/Geometry.h"
#include "platform/appkit/ScreenPort.h"
#include "platform/appkit/WindowPort.h"

namespace ravozozerir {

// Where the application's ordinary windows open: on the screen the user works on, centred
// in its usable area, re-centred once when the content settles its size, and brought to the
// front. Over platform::AppPort and platform::ScreenPort as installed. Main thread only.
namespace WindowPlacement {

// A resize within this many seconds of centring re-centres the window once.
inline constexpr double settleWindow = 1.0;

// The first rule that gives one: the key window's screen, the main window's screen (either
// only when it is not window itself), the first screen whose frame holds the mouse (edges
// included), the main screen, the first screen.
std::optional<platform::ScreenInfo> preferredScreen(const platform::WindowPort& window);
// The same without the window rules.
std::optional<platform::ScreenInfo> activeScreen();
// The screen holding most of the window (an earlier screen wins a tie); the window's own
// screen when it meets none.
std::optional<platform::ScreenInfo> dominantScreen(const platform::WindowPort& window);

// The origin that centres a frame of size in area; not rounded, not clamped.
platform::Point centredOrigin(platform::Size size, const platform::Rect& area);

void centerOnPreferredScreen(const std::shared_ptr<platform::WindowPort>& window);
// Restores the frame saved under name, moving it to the preferred screen when it lies mostly
// elsewhere; without one, takes the default content size and centres.
void restoreFrameOrCenter(const std::shared_ptr<platform::WindowPort>& window, const std::string& name,
                          platform::Size defaultContentSize);
void recenterOnPreferredScreen(platform::WindowPort& window);
void centerOnActiveScreen(platform::WindowPort& window);
void bringToFront(platform::WindowPort& window);
void orderFrontOrRequestAttention(platform::WindowPort& window);

} // namespace WindowPlacement

} // namespace ravozozerir
