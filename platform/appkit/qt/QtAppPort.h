#pragma once

#include <functional>
#include <memory>

#include <QPointer>

#include "platform/appkit/AppPort.h"
#include "platform/appkit/HandlerList.h"

class QObject;
class QWidget;

namespace platform {

class X11Workspace;

// The Qt application as an AppPort: activity from Qt's application state, other
// applications' activation from the X11 desktop (_NET_ACTIVE_WINDOW and _NET_WM_PID), the
// modal window, the activation policy as the windows' taskbar and pager states, attention
// as QApplication::alert. Build after the QApplication, on the main thread.
class QtAppPort final : public AppPort {
public:
    QtAppPort();
    ~QtAppPort() override;
    QtAppPort(const QtAppPort&) = delete;
    QtAppPort& operator=(const QtAppPort&) = delete;

    bool isActive() const override;
    // On X11 the server's input focus, asked in one round trip: Qt reports a loss only after
    // a grace period, and a window shown meanwhile may already hold the focus again.
    bool holdsFocus() const override;
    ObserverToken addDidBecomeActiveObserver(Handler handler) override;
    ObserverToken addDidResignActiveObserver(Handler handler) override;
    ObserverToken addApplicationActivatedObserver(ActivationHandler handler) override;
    int processIdentifier() const override;
    bool hasModalWindow() const override;
    void activateIgnoringOtherApps() override;
    // The termination handler when set (the application's should-terminate handling),
    // else QCoreApplication::quit.
    void terminate() override;
    ActivationPolicy activationPolicy() const override { return m_policy; }
    // Regular windows show in the taskbar and pager; accessory ones do not.
    void setActivationPolicy(ActivationPolicy policy) override;
    void requestUserAttention() override;
    std::shared_ptr<WindowPort> keyWindow() override;
    // The last active top-level window other than a tool window or popup.
    std::shared_ptr<WindowPort> mainWindow() override;

    void setTerminationHandler(std::function<void()> handler) { m_terminationHandler = std::move(handler); }
    // Whether other applications' activations are being watched (an X11 display).
    bool watchesOtherApplications() const;

private:
    class Filter;
    void applyPolicy(QWidget* widget);
    void applyPolicyToAll();

    HandlerList<> m_becameActive;
    HandlerList<> m_resigned;
    HandlerList<std::optional<int>> m_activated;
    std::unique_ptr<X11Workspace> m_workspace;
    ObserverToken m_workspaceToken;
    ActivationPolicy m_policy = ActivationPolicy::regular;
    std::function<void()> m_terminationHandler;
    QPointer<QWidget> m_lastMain;
    QObject* m_context = nullptr;
    Filter* m_filter = nullptr;
    bool m_active = false;
};

} // namespace platform
