/*
 * Runs the program from launch to quit. The first launch step registers the delegate and the link
 * router; the second applies the preferences, shows onboarding if needed and starts watching the
 * onboarding gate. Changes of the gate drive installAppUI and tearDownAppUI, and m_appUIInstalled
 * keeps either from running twice in a row. Quitting withdraws break notifications first,
 * sometimes answering later through the host, and then tears down what is left. Closures that use
 * the delegate check m_lifetime, and those that reach the status item or the notifier hold weak
 * pointers, so a late call finds no dead object.
 */
#include "app/AppDelegate.h"

#include <atomic>

#include "app/AppLog.h"
#include "app/AppPreferences.h"
#include "app/Appearance.h"
#include "app/LifecycleHost.h"
#include "app/NulvaEnvironment.h"
#include "app/OnboardingGate.h"
#include "app/StatusItemControlling.h"
#include "app/UILanguage.h"
#include "nudges/BreakNotifier.h"
#include "nudges/BreakNotifying.h"
#include "nudges/BreakScheduling.h"
#include "nudges/ExerciseCoordinating.h"
#include "nudges/NotificationRemoval.h"
#include "nudges/NudgeService.h"
#include "nudges/ScreenVeiling.h"
#include "nudges/SlouchSoundPlaying.h"
#include "nudges/WidgetCenter.h"
#include "pages/SettingsPresenting.h"
#include "platform/appkit/AppPort.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "posture/Calibrator.h"
#include "posture/MeetingMonitor.h"
#include "posture/PostureEngine.h"
#include "services/PendingNotifications.h"
#include "windows/OnboardingWindow.h"

namespace nulva {

namespace {
std::atomic<AppDelegate*> g_shared{nullptr};
}

AppDelegate::AppDelegate(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
}

AppDelegate::~AppDelegate()
{
    // Ends the lifetime before any member goes, so closures still held elsewhere turn into no-ops.
    m_lifetime.end();
    AppDelegate* self = this;
    // Clears the global only if it still points here; a delegate registered since then stays. A
    // failed exchange writes the found pointer into its first argument, hence the local copy.
    g_shared.compare_exchange_strong(self, nullptr);
}

AppDelegate* AppDelegate::shared()
{
    return g_shared.load();
}

NulvaEnvironment& AppDelegate::environment()
{
    return m_dependencies.environment ? m_dependencies.environment() : NulvaEnvironment::shared();
}

void AppDelegate::applicationWillFinishLaunching()
{
    g_shared.store(this);

    // The program's URL hand-off (the session bus) delivers to this router from now on.
    auto reveal = m_lifetime.whileAlive([this] {
        // A link that arrives before the App UI is installed is dropped, not kept for later.
        if (m_appUIInstalled && m_menuBar && m_menuBar->hasButton())
            revealPopover();
    });
    m_urlRouter = std::make_unique<AppURLRouter>(std::move(reveal), m_dependencies.parseURL);

    if (m_dependencies.detectLaunchOrigin)
        m_dependencies.detectLaunchOrigin();
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_dependencies.installTerminationSignal)
        m_dependencies.installTerminationSignal();
    platform::AppPort::shared().setActivationPolicy(platform::ActivationPolicy::accessory);
    // Language and appearance come before onboarding, so its window is created with both already
    // applied.
    applyUILanguageOverride(storedUILanguage());
    applyAppearance(appearanceIndex(AppPreferences::shared().appearance().value()));
    appLogger().info("launched");
    showOnboardingIfNeeded();
    // Has to precede observeAppUIGate, whose sink consumes the flag through
    // revealPopoverIfPending.
    decidePopoverReveal();
    observeAppUIGate();
}

void AppDelegate::showOnboardingIfNeeded()
{
    // An onboarding window already held is kept, so a second call neither replaces nor shows it
    // again.
    if (isAppUIAllowed() || m_onboarding || !m_dependencies.makeOnboardingWindow)
        return;
    std::unique_ptr<OnboardingWindow> window = m_dependencies.makeOnboardingWindow();
    if (!window)
        return;
    // The continuation runs even with the delegate gone.
    window->beforeDismiss = [this, alive = m_lifetime.watch()](OnboardingWindow::Continuation continuation) {
        // With a live menu bar the dismissal is handed over to run around the popover; otherwise
        // it runs at once, so that closing does not depend on a status item.
        if (alive && m_menuBar)
            m_menuBar->runAroundPopover(std::move(continuation));
        else if (continuation)
            continuation();
    };
    window->onClose = m_lifetime.whileAlive([this] { m_onboarding.reset(); });
    m_onboarding = std::move(window);
    m_onboarding->show();
}

void AppDelegate::decidePopoverReveal()
{
    const bool loginLaunch = m_dependencies.wasLaunchedAtLogin && m_dependencies.wasLaunchedAtLogin();
    // On a first launch the gate is still closed and the flag becomes false, so finishing
    // onboarding later installs the App UI without revealing the popover. A login launch or a UI
    // test run gives false too.
    m_pendingPopoverReveal = isAppUIAllowed() && !loginLaunch && !platform::ProcessInfo::hasArgument(uiTestArgument);
}

void AppDelegate::observeAppUIGate()
{
    auto gate = std::make_unique<OnboardingGate>();
    // The first value delivered is skipped, and repeated equal values are filtered, so evaluating
    // the gate again with the same answer neither installs nor tears down.
    gate->isOpen()
        .publisher()
        .dropFirst()
        .removeDuplicates()
        .sink(m_lifetime.whileAlive([this](const bool& open) {
            if (open) {
                installAppUI();
                revealPopoverIfPending();
                return;
            }
            tearDownAppUI();
            // Only a closing gate removes the widget's snapshot; quitting calls tearDownAppUI
            // directly and leaves the file.
            if (m_dependencies.widgets) {
                m_dependencies.widgets->removeSnapshotFile();
                m_dependencies.widgets->reloadTimelines(widgetKind);
            }
        }))
        .store(m_cancellables);

    // Moving the unique_ptr into m_appGate below does not move the gate itself, so this pointer
    // stays good.
    OnboardingGate* observed = gate.get();
    auto token = std::make_shared<platform::ObserverToken>(platform::NotificationCenter::defaultCenter().addObserver(
        onboardingCompletedNotification,
        m_lifetime.whileAlive([observed](const platform::Notification&) { observed->evaluate(); })));
    // The closure shares ownership of the token, which keeps it alive until the cancellable lets
    // go; running the closure resets it.
    m_cancellables.emplace_back([token] { token->reset(); });

    // Started after the sink and the observer are in place, so a change published during start()
    // is not missed.
    gate->start();
    m_appGate = std::move(gate);
}

void AppDelegate::installAppUI()
{
    if (m_appUIInstalled)
        return;
    // Set before anything starts, so a call that comes back here during the start returns at once.
    m_appUIInstalled = true;
    NulvaEnvironment& env = environment();

    env.engine().start();
    env.meeting().start();

    std::shared_ptr<StatusItemControlling> statusItem;
    if (m_dependencies.makeStatusItem)
        statusItem = m_dependencies.makeStatusItem(env);
    std::shared_ptr<BreakNotifying> notifier;
    if (m_dependencies.makeBreakNotifier)
        notifier = m_dependencies.makeBreakNotifier(env.notifications());
    // Covers both a missing factory and one that returned null; from here on the notifier is never
    // null.
    if (!notifier)
        notifier = std::make_shared<BreakNotifier>(env.notifications(), platform::UserNotificationCenter::current(),
                                                   isAppUIAllowed, nullptr);
    notifier->attach();

    // The callbacks below live in the environment's services and in the notifier. Weak pointers
    // keep them from prolonging the life of either object after teardown resets the members.
    std::weak_ptr<StatusItemControlling> weakItem = statusItem;
    std::weak_ptr<BreakNotifying> weakNotifier = notifier;
    notifier->onStart = [weakItem] {
        if (auto item = weakItem.lock())
            item->startBreak();
    };
    notifier->onLater = [&env] { env.breaks().snoozeBreak(); };
    notifier->onWeekly = [weakItem] {
        if (auto item = weakItem.lock())
            item->showWeekly();
    };
    BreakScheduling& breaks = env.breaks();
    breaks.onDueChange = [weakItem](bool isDue) {
        if (auto item = weakItem.lock()) {
            item->setExerciseDue(isDue);
            item->refreshIcon();
        }
    };
    breaks.onNotify = [weakNotifier](double load) {
        if (auto target = weakNotifier.lock())
            target->post(load);
    };
    breaks.onWithdraw = [weakNotifier] {
        if (auto target = weakNotifier.lock())
            target->withdraw();
    };
    // Lets the break scheduler ask about a running exercise session without knowing the exercise
    // service.
    breaks.breakInProgress = [&env] { return env.exercises().hasSession(); };

    // Starts only once its callbacks are wired, so a break found due during the start already
    // reaches the icon and the notifier.
    breaks.start();
    env.veil().start();
    env.sound().start();
    env.digest().start();
    env.widget().start();

    m_menuBar = std::move(statusItem);
    m_breakNotifier = std::move(notifier);
    appLogger().debug("App UI installed");
}

void AppDelegate::tearDownAppUI()
{
    // Stands before the installed check, so an open settings window closes even when there is no
    // App UI to remove.
    if (m_dependencies.settings && m_dependencies.settings->hasWindow())
        m_dependencies.settings->closeWindow();
    if (!m_appUIInstalled)
        return;
    m_appUIInstalled = false;
    NulvaEnvironment& env = environment();

    env.exercises().close();
    env.calibrator().cancel();
    env.veil().stop();
    env.sound().stop();
    env.digest().stop();
    env.widget().stop();

    BreakScheduling& breaks = env.breaks();
    // Subscriptions go first, so they cannot set the break due again after the call below clears
    // it.
    breaks.cancelSubscriptions();
    // A due break's notification goes through onWithdraw, still wired here.
    breaks.setDue(false);

    env.meeting().stop();

    // Cleared only after setDue(false) has used them; the scheduler belongs to the environment and
    // outlives this teardown.
    breaks.onDueChange = nullptr;
    breaks.onNotify = nullptr;
    breaks.onWithdraw = nullptr;
    breaks.breakInProgress = [] { return false; };

    if (m_breakNotifier) {
        m_breakNotifier->detach();
        m_breakNotifier.reset();
    }
    if (m_menuBar) {
        m_menuBar->stop();
        m_menuBar.reset();
    }
    env.engine().stop();
    appLogger().debug("App UI torn down");
}

void AppDelegate::revealPopover()
{
    if (!m_menuBar || !m_menuBar->hasButton())
        return;
    if (m_dependencies.revealPopover)
        m_dependencies.revealPopover(*m_menuBar);
}

void AppDelegate::revealPopoverIfPending()
{
    if (!m_pendingPopoverReveal)
        return;
    // Cleared before the menu bar check, so the request is spent even without a status item and a
    // later opening of the gate reveals nothing.
    m_pendingPopoverReveal = false;
    if (!m_menuBar)
        return;
    revealPopover();
}

bool AppDelegate::applicationShouldHandleReopen(bool)
{
    if (m_appUIInstalled && m_menuBar)
        revealPopover();
    return true;
}

TerminateReply AppDelegate::applicationShouldTerminate()
{
    // Without an App UI there are no nudges running, so the quit needs no asynchronous step.
    if (!m_appUIInstalled)
        return TerminateReply::now;
    if (m_breakNotifier)
        m_breakNotifier->withdraw();
    if (m_dependencies.notifications)
        m_dependencies.notifications->removeDelivered({breakNotificationIdentifier, weeklyNotificationIdentifier});
    if (!m_dependencies.pendingNotifications)
        return TerminateReply::now;
    LifecycleHost* host = m_dependencies.host;
    // The completion sends the reply that the result below promises; Application stays in
    // waitingForReply until it comes. The limit passed is 2.0 seconds.
    ravozozerir::PendingNotifications::removeAllPending(*m_dependencies.pendingNotifications, pendingRemovalLimit,
                                                        m_lifetime.whileAlive([host] {
                                                            if (host)
                                                                host->replyToApplicationShouldTerminate(true);
                                                        }));
    return TerminateReply::later;
}

void AppDelegate::applicationWillTerminate()
{
    // An onboarding window still open goes with the program, while the services it shows are
    // still there; that is no user's close (nothing more is asked).
    m_onboarding.reset();
    tearDownAppUI();
    // Queued work is dropped, a keyring call in flight cancelled; a request in flight is
    // abandoned to the process's end.
    platform::WorkerPool::quitAll(workerJoinLimit);
}

} // namespace nulva
