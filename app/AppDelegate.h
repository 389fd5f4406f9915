#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/AppURLRouter.h"
#include "platform/combine/Combine.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/NotificationCenter.h"

namespace ravozozerir {
class NotificationAuthorizationCenter;
class PendingNotificationRetracting;
} // namespace ravozozerir

namespace nulva {

class BreakNotifying;
class LifecycleHost;
class NotificationRemoval;
class NulvaEnvironment;
class OnboardingGate;
class OnboardingWindow;
class SettingsPresenting;
class StatusItemControlling;
class WidgetCenter;

enum class TerminateReply {
    now,
    later,
};

// The spine of the program: the launch sequence, the onboarding window on a first launch,
// the App UI (posture engine, nudges, status item, break notifications) installed once
// onboarding is complete and torn down on quit, and the quit request that withdraws pending
// break notifications first. One per process; main thread only.
class AppDelegate {
public:
    static constexpr const char* uiTestArgument = "--ui-test";
    // How long quitting waits for the notification centre.
    static constexpr double pendingRemovalLimit = 2.0;
    // How long quitting waits for the background work it cancels.
    static constexpr double workerJoinLimit = 2.0;

    struct Dependencies {
        LifecycleHost* host = nullptr;
        // The environment (NulvaEnvironment::shared unless given).
        std::function<NulvaEnvironment&()> environment;
        // The tray item (one without a tray host has no button); null: none, as in tests without one.
        std::function<std::unique_ptr<StatusItemControlling>(NulvaEnvironment&)> makeStatusItem;
        // Null: a break notifier over the current notification centre, without telemetry.
        std::function<std::unique_ptr<BreakNotifying>(ravozozerir::NotificationAuthorizationCenter&)> makeBreakNotifier;
        std::function<std::unique_ptr<OnboardingWindow>()> makeOnboardingWindow;
        SettingsPresenting* settings = nullptr;
        WidgetCenter* widgets = nullptr;
        NotificationRemoval* notifications = nullptr;
        ravozozerir::PendingNotificationRetracting* pendingNotifications = nullptr;
        // The library's status-item reveal of the popover around a status item with a button.
        std::function<void(StatusItemControlling&)> revealPopover;
        URLParser parseURL;
        // The library's SIGTERM handling, and SIGINT routed through it.
        std::function<void()> installTerminationSignal;
        // The library's launch origin: decided once, read later.
        std::function<void()> detectLaunchOrigin;
        std::function<bool()> wasLaunchedAtLogin;
    };

    explicit AppDelegate(Dependencies dependencies);
    ~AppDelegate();

    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The delegate, from launch step 2 on; null before and once it has gone.
    static AppDelegate* shared();

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    TerminateReply applicationShouldTerminate();
    void applicationWillTerminate();
    // Reveals the popover when the App UI is installed; always true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }

    void installAppUI();
    void tearDownAppUI();
    void revealPopoverIfPending();
    void showOnboardingIfNeeded();
    void decidePopoverReveal();
    void observeAppUIGate();

    bool appUIInstalled() const { return m_appUIInstalled; }
    StatusItemControlling* menuBar() const { return m_menuBar.get(); }
    BreakNotifying* breakNotifier() const { return m_breakNotifier.get(); }
    OnboardingWindow* onboarding() const { return m_onboarding.get(); }
    OnboardingGate* appGate() const { return m_appGate.get(); }
    AppURLRouter* urlRouter() const { return m_urlRouter.get(); }
    bool pendingPopoverReveal() const { return m_pendingPopoverReveal; }

private:
    NulvaEnvironment& environment();
    void revealPopover();

    Dependencies m_dependencies;

    // In the order of the delegate's fields.
    std::unique_ptr<OnboardingGate> m_appGate;
    bool m_appUIInstalled = false;
    std::vector<platform::AnyCancellable> m_cancellables;
    platform::ObserverToken m_onboardingObserver;
    std::unique_ptr<OnboardingWindow> m_onboarding;
    std::shared_ptr<StatusItemControlling> m_menuBar;
    std::shared_ptr<BreakNotifying> m_breakNotifier;
    bool m_pendingPopoverReveal = false;
    std::unique_ptr<AppURLRouter> m_urlRouter;

    // Closures handed out check this before touching the delegate.
    platform::Lifetime m_lifetime;
};

} // namespace nulva
