#pragma once

#include <functional>
#include <optional>

#include <QPointer>

#include "platform/appkit/Geometry.h"
#include "platform/appkit/HandlerList.h"
#include "platform/appkit/PopoverWindowPort.h"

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

    QtPopoverWindow();
    ~QtPopoverWindow() override;
    QtPopoverWindow(const QtPopoverWindow&) = delete;
    QtPopoverWindow& operator=(const QtPopoverWindow&) = delete;

    bool isShown() const override { return m_shown; }
    PopoverBehavior behavior() const override { return m_behavior; }
    // Fades out where a compositor runs, else closes at once.
    void performClose() override;
    ObserverToken addDidShowObserver(Handler handler) override;
    ObserverToken addDidCloseObserver(Handler handler) override;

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

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_content;
    QObject* m_watcher = nullptr;
    QPointer<QPropertyAnimation> m_fade;
    std::optional<Rect> m_anchor;
    std::function<void(QWidget*)> m_applyAppearance;
    std::optional<bool> m_fades;
    PopoverBehavior m_behavior = PopoverBehavior::transient;
    bool m_shown = false;
    HandlerList<> m_didShow;
    HandlerList<> m_didClose;
};

} // namespace platform
