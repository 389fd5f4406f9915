#pragma once

#include <functional>
#include <optional>

#include <QPointer>

#include "platform/appkit/Geometry.h"
#include "platform/appkit/HandlerList.h"
#include "platform/appkit/PopoverWindowPort.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"

class QObject;
class QPropertyAnimation;
class QWidget;

namespace platform {

// The tray popover: a frameless Qt::Tool window, not a Qt::Popup (Qt closes those on every
// outside click; here the application and PopoverFocusDismissal decide). Shown below its
// anchor, or above when there is no room, kept inside the screen's available area; it
// follows its content's size and stays hung from the same anchor. Escape that no page takes
// closes it. Wayland places windows itself. Main thread.
class QtPopoverWindow final : public PopoverWindowPort {
public:
    // How long the closing fade takes where a compositor can fade windows.
    static constexpr int fadeMilliseconds = 150;
    // Seconds a window manager has, from the map, to give the focus asked for; after that it
    // refused it (focus-stealing prevention).
    static constexpr double focusAllowance = 2.0;

    QtPopoverWindow();
    ~QtPopoverWindow() override;
    QtPopoverWindow(const QtPopoverWindow&) = delete;
    QtPopoverWindow& operator=(const QtPopoverWindow&) = delete;

    bool isShown() const override { return m_shown; }
    PopoverBehavior behavior() const override { return m_behavior; }
    // From a show of the hidden window until the display's FocusIn for it, or focusAllowance
    // after its map (X11 only): Qt asks for the focus only once the window is mapped, and on a
    // busy machine it may report the loss from an earlier close before that.
    bool awaitsFocus() const override { return m_shown && m_awaitingFocus; }
    // Fades out where a compositor runs, else closes at once.
    void performClose() override;
    ObserverToken addDidShowObserver(Handler handler) override;
    ObserverToken addDidCloseObserver(Handler handler) override;
    ObserverToken addFocusWaitEndedObserver(Handler handler) override;

    void setBehavior(PopoverBehavior behavior) override { m_behavior = behavior; }
    void show(const Rect& anchor) override { showAt(anchor); }
    void close() override;
    bool hasContent() const override;
    void dropContent() override;
    void updateAppearance() override;

    // Shows (or moves) the popover at anchor and activates it.
    void showAt(const Rect& anchor);
    // Puts content (taken over) into the window in place of any earlier one.
    void setContent(QWidget* content);
    QWidget* content() const;
    // How the application's light or dark look is given to the window.
    void setAppearanceApplier(std::function<void(QWidget* window)> applier) { m_applyAppearance = std::move(applier); }
    // Whether performClose() fades; decided per call unless set (tests).
    void setFades(std::optional<bool> fades) { m_fades = fades; }
    bool isFading() const;

    // The window; put the content inside it.
    QWidget* window() const;
    // The top-left corner for a popover of size hanging from anchor within area.
    static Point placement(const Rect& anchor, Size size, const Rect& area);

private:
    class Watcher;

    void place();
    void stopFade();
    void hideWindow();
    void watchWindow();
    void endFocusWait();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_content;
    QObject* m_watcher = nullptr;
    QPointer<QPropertyAnimation> m_fade;
    std::optional<Rect> m_anchor;
    std::function<void(QWidget*)> m_applyAppearance;
    std::optional<bool> m_fades;
    PopoverBehavior m_behavior = PopoverBehavior::transient;
    bool m_shown = false;
    bool m_awaitingFocus = false;
    // Set while the program itself hides the window, so that any other hide is told.
    bool m_hiding = false;
    HandlerList<> m_focusWaitEnded;
    ObserverToken m_windowEvents;
    bool m_watchesWindow = false;
    TimerToken m_focusAllowance;
    Lifetime m_lifetime;
    HandlerList<> m_didShow;
    HandlerList<> m_didClose;
};

} // namespace platform
