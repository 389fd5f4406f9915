#pragma once

#include <memory>
#include <string>

#include <QPointer>

#include "platform/appkit/HandlerList.h"
#include "platform/appkit/WindowPort.h"

class QObject;
class QWidget;

namespace platform {

class UserDefaults;

// A top-level QWidget as a WindowPort. Frames are the window's frame geometry; origins are
// rounded to whole pixels when the window moves. A frame autosave name keeps the window's
// geometry (without the decoration, whose size only the window manager knows, and only once
// shown) in the defaults store under "NSWindow Frame <name>" as "x y width height", written
// at each move or resize from then on; a saved one that meets no screen counts as not saved.
// Ports made for the same widget share its state.
class QtWindowPort final : public WindowPort {
public:
    // The port of widget (made on first use, kept with the widget).
    static std::shared_ptr<QtWindowPort> of(QWidget* widget);

    explicit QtWindowPort(QWidget* widget, UserDefaults* defaults = nullptr);
    ~QtWindowPort() override;

    const void* identity() const override { return m_widget.data(); }
    Rect frame() const override;
    void setFrameOrigin(Point origin) override;
    void layoutIfNeeded() override;
    std::optional<ScreenInfo> screen() const override;
    ObserverToken addDidResizeObserver(Handler handler) override;
    void setFrameAutosaveName(const std::string& name) override;
    bool setFrameUsingName(const std::string& name) override;
    void setContentSize(Size size) override;
    void center() override;
    void makeKeyAndOrderFront() override;
    void orderFront() override;

    QWidget* widget() const { return m_widget.data(); }
    static std::string autosaveKey(const std::string& name);

private:
    class Watcher;
    void saveFrame();
    UserDefaults& defaults() const;

    QPointer<QWidget> m_widget;
    UserDefaults* m_defaults;
    std::string m_autosaveName;
    HandlerList<> m_resized;
    QObject* m_watcher = nullptr;
};

} // namespace platform
