#pragma once

#include <QPointer>

#include "platform/appkit/Geometry.h"
#include "platform/appkit/HandlerList.h"
#include "platform/appkit/PopoverPort.h"

class QObject;
class QWidget;

namespace platform {

// The tray popover: a frameless Qt::Tool window, not a Qt::Popup (Qt closes those on every
// outside click; here the application and PopoverFocusDismissal decide). Shown below its
// anchor, or above when there is no room, kept inside the screen's available area. Wayland
// places windows itself. Main thread.
class QtPopoverWindow final : public PopoverPort {
public:
    QtPopoverWindow();
    ~QtPopoverWindow() override;
    QtPopoverWindow(const QtPopoverWindow&) = delete;
    QtPopoverWindow& operator=(const QtPopoverWindow&) = delete;

    bool isShown() const override { return m_shown; }
    PopoverBehavior behavior() const override { return m_behavior; }
    void performClose() override { close(); }
    ObserverToken addDidShowObserver(Handler handler) override;
    ObserverToken addDidCloseObserver(Handler handler) override;

    void setBehavior(PopoverBehavior behavior) { m_behavior = behavior; }
    // Shows (or moves) the popover at anchor and activates it.
    void showAt(const Rect& anchor);
    void close();

    // The window; put the content inside it.
    QWidget* window() const { return m_window; }
    // The top-left corner for a popover of size hanging from anchor within area.
    static Point placement(const Rect& anchor, Size size, const Rect& area);

private:
    class Watcher;

    QPointer<QWidget> m_window;
    QObject* m_watcher = nullptr;
    PopoverBehavior m_behavior = PopoverBehavior::transient;
    bool m_shown = false;
    HandlerList<> m_didShow;
    HandlerList<> m_didClose;
};

} // namespace platform
