/*
 * Chooses a screen through a chain of fallbacks and moves a window to the middle of that screen's
 * visible frame. When no screen is found, the centring functions use the toolkit's own centring,
 * while recenterOnPreferredScreen leaves the window where it is. Screens are told apart by
 * comparing their frames. Nothing is kept here between calls except the short-lived resize
 * observer that centerOnPreferredScreen leaves behind.
 */
#include "services/WindowPlacement.h"

#include "platform/appkit/AppPort.h"
#include "platform/foundation/RunLoop.h"
#include "services/OneShotObserver.h"

namespace ravozozerir::WindowPlacement {

using platform::AppPort;
using platform::Rect;
using platform::ScreenInfo;
using platform::ScreenPort;
using platform::WindowPort;

namespace {

// The window being placed must not be its own guide, so it is compared by identity. A null,
// identical or screenless other gives nullopt, which sends preferredScreen on to its next rule.
std::optional<ScreenInfo> screenOfOther(const std::shared_ptr<WindowPort>& other, const WindowPort& window)
{
    if (!other || other->identity() == window.identity())
        return std::nullopt;
    return other->screen();
}

void centreIn(WindowPort& window, const Rect& area)
{
    window.setFrameOrigin(centredOrigin(window.frame().size(), area));
}

// The target chosen once: a visible frame, or the toolkit's own centring.
void centreAgain(WindowPort& window, const std::optional<Rect>& target)
{
    if (target)
        centreIn(window, *target);
    else
        window.center();
}

} // namespace

platform::Point centredOrigin(platform::Size size, const Rect& area)
{
    // A 400 x 300 frame in an area of 1440 x 900 at the origin gives (720 - 200, 450 - 150) =
    // (520, 300). A frame wider than the area starts before its edge: width 1600 gives x = -80.
    return {area.midX() - size.width / 2, area.midY() - size.height / 2};
}

std::optional<ScreenInfo> activeScreen()
{
    const ScreenPort& screens = ScreenPort::shared();
    const auto list = screens.screens();
    const platform::Point mouse = screens.mouseLocation();
    for (const ScreenInfo& screen : list) {
        if (platform::rectContains(screen.frame, mouse))
            return screen;
    }
    if (auto main = screens.mainScreen())
        return main;
    if (!list.empty())
        return list.front();
    return std::nullopt;
}

std::optional<ScreenInfo> preferredScreen(const WindowPort& window)
{
    AppPort& app = AppPort::shared();
    if (auto screen = screenOfOther(app.keyWindow(), window))
        return screen;
    if (auto screen = screenOfOther(app.mainWindow(), window))
        return screen;
    return activeScreen();
}

std::optional<ScreenInfo> dominantScreen(const WindowPort& window)
{
    const Rect frame = window.frame();
    std::optional<ScreenInfo> best;
    double bestArea = 0;
    for (const ScreenInfo& screen : ScreenPort::shared().screens()) {
        const auto common = platform::rectIntersection(screen.frame, frame);
        if (!common)
            continue;
        const double area = common->width * common->height;
        // The first screen that meets the window is taken whatever the area. With a 1000 x 600
        // window lying 300 on one screen and 700 on the next, 180000 gives way to 420000.
        if (!best || area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        return window.screen();
    return best;
}

void centerOnPreferredScreen(const std::shared_ptr<WindowPort>& window)
{
    // Centring reads the size from the frame, so pending layout has to be done first.
    window->layoutIfNeeded();
    std::optional<Rect> target;
    if (const auto screen = preferredScreen(*window)) {
        target = screen->visibleFrame;
        centreIn(*window, *target);
    } else {
        window->center();
    }

    // Content that settles its size in the first second moves the window back to the
    // centre of the same target, once.
    auto box = std::make_shared<OneShotObserver>();
    std::weak_ptr<WindowPort> weakWindow = window;
    std::weak_ptr<OneShotObserver> weakBox = box;
    // The handler holds both objects weakly and so keeps neither alive. It captures the target by
    // value: a mouse or key window that moves to another screen meanwhile does not change where
    // the window goes back to.
    box->token = window->addDidResizeObserver([weakWindow, weakBox, target] {
        if (auto held = weakBox.lock())
            held->remove();
        if (auto resized = weakWindow.lock())
            centreAgain(*resized, target);
    });
    // This task's strong reference keeps the box alive after the function returns, and its
    // remove() ends the watch if no resize came.
    box->cleanup = platform::RunLoop::main().postAfter(settleWindow, [box] { box->remove(); });
}

void restoreFrameOrCenter(const std::shared_ptr<WindowPort>& window, const std::string& name,
                          platform::Size defaultContentSize)
{
    window->setFrameAutosaveName(name);
    if (window->setFrameUsingName(name)) {
        const auto preferred = preferredScreen(*window);
        const auto dominant = dominantScreen(*window);
        // A restored frame that meets no screen and has none of its own counts as lying elsewhere.
        // Without a preferred screen the restored frame stays.
        if (preferred && (!dominant || dominant->frame != preferred->frame))
            centreIn(*window, preferred->visibleFrame);
        return;
    }
    // The size comes before centring, which computes the origin from it.
    window->setContentSize(defaultContentSize);
    centerOnPreferredScreen(window);
}

void recenterOnPreferredScreen(WindowPort& window)
{
    const auto preferred = preferredScreen(window);
    if (!preferred)
        return;
    // A window already mostly on the preferred screen keeps the position the user gave it.
    const auto dominant = dominantScreen(window);
    if (dominant && dominant->frame == preferred->frame)
        return;
    centreIn(window, preferred->visibleFrame);
}

void centerOnActiveScreen(WindowPort& window)
{
    window.layoutIfNeeded();
    if (const auto screen = activeScreen())
        centreIn(window, screen->visibleFrame);
    else
        window.center();
}

void bringToFront(WindowPort& window)
{
    AppPort::shared().activateIgnoringOtherApps();
    window.makeKeyAndOrderFront();
}

void orderFrontOrRequestAttention(WindowPort& window)
{
    AppPort& app = AppPort::shared();
    if (app.isActive()) {
        window.makeKeyAndOrderFront();
        return;
    }
    // While another application is active, the window comes forward without becoming key, so
    // typing is not diverted to it.
    window.orderFront();
    app.requestUserAttention();
}

} // namespace ravozozerir::WindowPlacement
