#include "app/views/NulvaProgram.h"

#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QLocale>
#include <QUrl>

#include "app/AppDelegate.h"
#include "app/AppLog.h"
#include "app/AppPreferences.h"
#include "app/AppWindowServices.h"
#include "app/AppWindowShell.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/LibraryTelemetrySink.h"
#include "app/NulvaApp.h"
#include "app/NulvaEnvironment.h"
#include "app/OnboardingGate.h"
#include "app/UILanguage.h"
#include "app/UnfinishedWrites.h"
#include "app/statusitem/StatusItemController.h"
#include "app/views/BusService.h"
#include "app/views/DesktopDisplayOptions.h"
#include "app/views/DesktopWidgetCenter.h"
#include "app/views/IntentClient.h"
#include "app/views/MenuCommandActions.h"
#include "app/views/PopoverController.h"
#include "app/views/QtAppearanceHost.h"
#include "app/views/SingleInstance.h"
#include "app/views/StatusItemImage.h"
#include "app/views/StrictURLParser.h"
#include "nudges/BreakNotifier.h"
#include "nudges/ScreenVeilController.h"
#include "nudges/SlouchSound.h"
#include "nudges/TonePlayer.h"
#include "nudges/UserNotificationRemoval.h"
#include "nudges/VoiceCoach.h"
#include "nudges/WidgetBridge.h"
#include "nudges/views/QtVeilWindowFactory.h"
#include "platform/appkit/qt/ApplicationIcon.h"
#include "platform/appkit/qt/DisplayCheck.h"
#include "platform/appkit/qt/QtAppPort.h"
#include "platform/appkit/qt/QtPopoverWindow.h"
#include "platform/appkit/qt/QtProgramArguments.h"
#include "platform/appkit/qt/QtScreenPort.h"
#include "platform/appkit/qt/QtStatusItem.h"
#include "platform/appkit/qt/X11WindowState.h"
#include "platform/audio/EspeakSpeechSynthesizer.h"
#include "platform/audio/PulseAudioOutputDevices.h"
#include "platform/audio/PulseAudioPlayback.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/SystemClockWatcher.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/qt/QtRunLoop.h"
#include "platform/login/AutostartEntry.h"
#include "platform/motion/MotionManagerChoice.h"
#include "platform/notifications/qt/FreedesktopNotificationCenter.h"
#include "platform/portal/qt/PortalSettings.h"
#include "platform/session/LinuxSessionMonitor.h"
#include "platform/widgetkit/WidgetContainer.h"
#include "platform/workspace/X11Workspace.h"
#include "posture/HistoryStore.h"
#include "posture/PostureEngine.h"
#include "services/LaunchOrigin.h"
#include "services/PendingNotificationRetracting.h"
#include "services/TerminationSignal.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/style/AppearanceMode.h"
#include "widget/AppGroup.h"
#include "windows/InstalledApplications.h"
#include "windows/OnboardingWindowController.h"
#include "windows/SettingsWindowPresenter.h"
#include "windows/views/OnboardingWindowView.h"
#include "windows/views/SettingsWindow.h"

namespace nulva {

namespace {

// The exercises' cues in the program's one voice, made when first spoken.
class SharedVoiceCues final : public CueSpeaking {
public:
    void speak(const std::string& key) override { VoiceCoach::shared().speak(key); }
    // Before the voice has spoken there is nothing to stop.
    void stop(SpeechBoundary boundary) override
    {
        if (VoiceCoach::hasShared())
            VoiceCoach::shared().stop(boundary);
    }
};

// libdbus starts a private bus of its own (autolaunch) when the address is unset or empty and
// the user's bus socket is not there: a Nulva on it is one nobody can reach, and an intent
// would start one and call it done. Name the user's bus instead, there or not: when it is
// not, the program runs alone and an intent says it cannot reach Nulva.
void settleSessionBusAddress()
{
    const auto address = platform::ProcessInfo::environment("DBUS_SESSION_BUS_ADDRESS");
    if (address && !address->empty())
        return;
    const auto runtime = platform::ProcessInfo::environment("XDG_RUNTIME_DIR");
    const std::string socket =
        runtime && !runtime->empty() ? *runtime + "/bus" : "/run/user/" + std::to_string(::getuid()) + "/bus";
    // The address syntax escapes every byte but a few.
    std::string escaped;
    for (const unsigned char c : socket) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*') {
            escaped += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", c);
            escaped += hex;
        }
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + escaped).c_str(), 1);
}

// Qt's X11 plugin ends the process with exit(1) when the display connection breaks (the X
// server went away at logout): no quit request, no tear-down, and the minutes since the last
// save would be lost. While armed, an exit on the main thread writes what a stop would first.
std::atomic<bool> g_saveAtExit{false};

void saveAtExit()
{
    if (!g_saveAtExit.exchange(false) || !platform::RunLoop::hasMain() || !platform::RunLoop::main().isMainThread())
        return;
    const AppDelegate* delegate = AppDelegate::shared();
    if (delegate && delegate->appUIInstalled() && NulvaEnvironment::hasShared()) {
        appLogger().error("ending without a quit request: the day and the counters are saved first");
        NulvaEnvironment::shared().engine().saveProgress();
    }
    // The settings changed in the last second, which wait for their write.
    platform::UserDefaults::standard().synchronize();
}

void armSaveAtExit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // What the save touches is made first, so it is destroyed after the hook has run.
        appLogger();
        platform::log::keepUntilExit();
        platform::UserDefaults::standard();
        std::atexit(saveAtExit);
    });
    g_saveAtExit = true;
}

// Every window of ours takes the look applied now: the user's choice, or the desktop's.
void applyAppliedAppearance(QWidget* window)
{
    QtAppearanceHost::applyTo(window, appliedAppearanceMode());
}

// One process-wide installation, undone when the guard ends. Guards undo in the reverse order
// of their making, on every way out.
class Installed {
public:
    explicit Installed(std::function<void()> undo)
        : m_undo(std::move(undo))
    {
    }
    // Installs now.
    Installed(const std::function<void()>& make, std::function<void()> undo)
        : m_undo(std::move(undo))
    {
        make();
    }
    ~Installed()
    {
        if (m_undo)
            m_undo();
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    std::function<void()> m_undo;
};

// Points a process-wide pointer at value through its setter, which returns the one before; the
// guard points it back.
template <typename T>
Installed install(T* (*set)(T*), T* value)
{
    T* const previous = set(value);
    return Installed([set, previous] { set(previous); });
}

// The tray item, its popover and the controller between them and the posture services.
std::unique_ptr<StatusItemControlling> makeStatusItem(NulvaEnvironment& env, SettingsPresenting& settings,
                                                      Application& application)
{
    auto item = std::make_shared<platform::QtStatusItem>();
    auto popover = std::make_shared<platform::QtPopoverWindow>();
    popover->setAppearanceApplier(applyAppliedAppearance);
    std::weak_ptr<platform::QtPopoverWindow> weakPopover = popover;

    StatusItemController::Ports ports;
    if (item->hasButton())
        ports.item = item;
    ports.popover = popover;
    ports.makeContent = [weakPopover, &env, &settings, &application](PopoverRouter& router) {
        if (auto window = weakPopover.lock())
            window->setContent(
                makePopoverController(router, env, &settings, [&application] { application.terminate(); }));
    };
    ports.settings = &settings;
    ports.terminate = [&application] { application.terminate(); };
    ports.composeImage = StatusItemImage::compose;
    return std::make_unique<StatusItemController>(env, std::move(ports));
}

std::vector<std::string> qtPreferredLanguages()
{
    std::vector<std::string> languages;
    for (const QString& language : QLocale::system().uiLanguages())
        languages.push_back(language.toStdString());
    return languages;
}

// Step 1: the command line; a status when the program ends here (help, a refusal).
std::variant<int, CommandLine> parse(const std::vector<std::string>& arguments)
{
    const std::span<const std::string> options(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
    auto parsed = parseCommandLine(options);
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
        std::cerr << "nulva: " << error->message << "\n" << usageText();
        return exitUsage;
    }
    CommandLine& line = std::get<CommandLine>(parsed);
    if (line.help) {
        std::cout << usageText();
        return 0;
    }
    return std::move(line);
}

// Step 2: Qt's application, named as the desktop knows it.
void nameApplication()
{
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Nulva"));
    QApplication::setDesktopFileName(QStringLiteral("studio.quorvale.Nulva"));
    // Every window's: title bars, the task bar and the window switcher show it.
    QApplication::setWindowIcon(platform::applicationIcon(platform::Bundle::main().resourceDir()));
}

// As a later start: the links go to the running Nulva, and this one leaves.
int handOff(const CommandLine& line)
{
    if (!SingleInstance::forward(line.urls, line.launchedAtLogin)) {
        // Nothing of this start runs on: saying so is all it can do.
        std::cerr << "nulva: the running Nulva did not take the hand-off\n";
        return exitUnavailable;
    }
    return 0;
}

// What a start clears and claims before anything is made.
void prepareStart(const CommandLine& line)
{
    UnfinishedWrites::removeAll();
    // Login starts the Nulva the user runs now (an install after a build tree's); the demo never.
    if (line.motion != "demo")
        platform::AutostartEntry::mainApp().followRunningProgram();
}

// Step 3, the platform's side: the stand-ins and the program's own parts that the process-wide
// hooks and the environment's backends point at. They outlive both.
struct StandIns {
    StandIns();

    platform::QtAppPort appPort;
    platform::FreedesktopNotificationCenter notificationCenter;
    platform::PortalSettings portal;
    QtAppearanceHost appearance{&portal};
    // The desktop widget's snapshot folder and reload signal: the bridge writes, the gate removes.
    DesktopWidgetCenter widgets{platform::WidgetContainer::folder(appGroupIdentifier())};
    LibraryTelemetrySink telemetry;
    // The exercises' cues are spoken in the program's one voice.
    SharedVoiceCues speech;
    // The chime, the voice and the output-device watch share one PulseAudio client and thread.
    std::shared_ptr<platform::PulseAudioPlayback> playback = std::make_shared<platform::PulseAudioPlayback>();
    // The history rolls over when the clock is set or the zone changes.
    platform::SystemClockWatcher clockWatcher;
};

StandIns::StandIns()
{
    // The icon beside the text, also where the run command installed none into the theme.
    if (const auto icon = platform::applicationIconFile(platform::Bundle::main().resourceDir(), 128)) {
        const QUrl file = QUrl::fromLocalFile(QString::fromStdString(icon->string()));
        notificationCenter.setApplicationIcon(file.toString().toStdString());
    }
    // The desktop's look as the portal tells it, whenever it does: until then light, with
    // animations and normal contrast. The observers take the scheme over once installed.
    setSystemAppearanceIsDark(portal.darkNow());
    followDesktopDisplayOptions(portal, AccessibilityOptions::shared());
    portal.onColorSchemeChanged = [](bool dark) { systemAppearanceChanged(dark); };
    portal.fetch();
}

NulvaEnvironment::Backends makeBackends(StandIns& standIns,
                                        const std::shared_ptr<platform::HeadphoneMotionManager>& motion)
{
    NulvaEnvironment::Backends backends;
    backends.motion = motion;
    backends.session = std::make_shared<platform::LinuxSessionMonitor>();
    backends.audio = std::make_shared<platform::PulseAudioOutputDevices>();
    backends.workspace = std::make_shared<platform::X11Workspace>();
    backends.installedApplications = &InstalledApplications::shared();
    backends.telemetry = &standIns.telemetry;
    backends.makeVeil = [telemetry = &standIns.telemetry](PostureEngine& engine, PostureSettings& settings,
                                                          MeetingMonitor& meeting) {
        ScreenVeilController::Ports ports;
        ports.screens = std::make_shared<platform::QtScreenPort>();
        ports.windows = std::make_shared<QtVeilWindowFactory>(applyAppliedAppearance);
        ports.telemetry = telemetry;
        return std::make_unique<ScreenVeilController>(engine, settings, meeting, std::move(ports));
    };
    backends.speech = &standIns.speech;
    backends.makeExercises = NulvaEnvironment::makeExerciseCoordinator;
    backends.makeSound = [playback = standIns.playback](PostureEngine& engine, PostureSettings& settings,
                                                        MeetingMonitor& meeting) {
        return std::make_unique<SlouchSound>(engine.state(), settings, meeting, std::make_unique<TonePlayer>(playback),
                                             []() -> VoiceCoach& { return VoiceCoach::shared(); });
    };
    backends.makeWidget = [widgets = &standIns.widgets](PostureEngine& engine, HistoryStore& history) {
        return std::make_unique<WidgetBridge>(
            WidgetBridge::Sources{engine.load(), history.today(), AppPreferences::shared().language().publisher()},
            *widgets, WidgetBridge::Options{widgets->container(), {}, {}});
    };
    return backends;
}

// Step 4: the process-wide hooks, each pointing at the stand-ins, each undone by its guard in
// reverse: the environment goes before what its backends point at, the shared pointers last.
struct ProcessHooks {
    ProcessHooks(StandIns& standIns, Application& application,
                 std::shared_ptr<platform::HeadphoneMotionManager> motion);

    Installed appPort;
    Installed notificationCenter;
    Installed languages;
    Installed appearanceHost;
    Installed voice;
    Installed environment;
    Installed termination;
    // A burst of changes (a caller on the bus pausing and resuming without end) is written once;
    // at the end what the quit saved is written at once, and so is all that follows.
    Installed coalescedWrites;
};

ProcessHooks::ProcessHooks(StandIns& standIns, Application& application,
                           std::shared_ptr<platform::HeadphoneMotionManager> motion)
    : appPort(install(platform::AppPort::setShared, static_cast<platform::AppPort*>(&standIns.appPort)))
    , notificationCenter(install(platform::UserNotificationCenter::setCurrent,
                                 static_cast<platform::UserNotificationCenter*>(&standIns.notificationCenter)))
    , languages([] { setPreferredLanguagesProvider(qtPreferredLanguages); },
                [] { setPreferredLanguagesProvider(nullptr); })
    , appearanceHost(install(setAppearanceHost, static_cast<AppearanceHost*>(&standIns.appearance)))
    , voice(
          [&standIns] {
              VoiceCoach::setSharedSynthesizerFactory([playback = standIns.playback] {
                  return std::make_shared<platform::EspeakSpeechSynthesizer>(playback);
              });
          },
          [] { VoiceCoach::releaseShared(); })
    , environment(
          [&standIns, &motion] {
              NulvaEnvironment::setBackendsFactory(
                  [&standIns, motion = std::move(motion)] { return makeBackends(standIns, motion); });
          },
          [] { NulvaEnvironment::releaseShared(); })
    , termination([&] { standIns.appPort.setTerminationHandler([&application] { application.terminate(); }); },
                  [&standIns] { standIns.appPort.setTerminationHandler(nullptr); })
    , coalescedWrites([] { platform::UserDefaults::standard().coalesceWrites(platform::RunLoop::main()); },
                      [] { platform::UserDefaults::standard().stopCoalescing(); })
{
    // The library, with its crash reporter, updater and telemetry, for the rest of the process.
    NulvaApp::init();
}

// Step 3, the application's side: the settings window, the notifications' removal and the
// delegate, over the environment the hooks configured.
struct AppParts {
    AppParts(StandIns& standIns, Application& application);

    SettingsWindowPresenter settings;
    UserNotificationRemoval notificationRemoval;
    ravozozerir::UserNotificationCenterRetractor retractor;
    AppDelegate delegate;
    Installed delegateOfApplication;
};

AppDelegate::Dependencies delegateDependencies(StandIns& standIns, Application& application, AppParts& parts)
{
    AppDelegate::Dependencies dependencies;
    dependencies.host = &application;
    dependencies.makeStatusItem = [&settings = parts.settings, &application](NulvaEnvironment& env) {
        return makeStatusItem(env, settings, application);
    };
    dependencies.makeBreakNotifier = [&standIns](ravozozerir::NotificationAuthorizationCenter& authorization) {
        return std::make_unique<BreakNotifier>(authorization, standIns.notificationCenter, isAppUIAllowed,
                                               &standIns.telemetry);
    };
    dependencies.revealPopover = [](StatusItemControlling& item) { item.runAroundPopover({}); };
    dependencies.makeOnboardingWindow = [telemetry = &standIns.telemetry] {
        // Its look is the applied one, as the settings window's.
        return makeOnboardingWindowController(
            windowServicesOf(NulvaEnvironment::shared()), AppWindowShell::shared(),
            onboardingWindowMaker([] { return windowServicesOf(NulvaEnvironment::shared()); }, AppWindowShell::shared(),
                                  applyAppliedAppearance),
            telemetry);
    };
    dependencies.settings = &parts.settings;
    dependencies.widgets = &standIns.widgets;
    dependencies.notifications = &parts.notificationRemoval;
    dependencies.pendingNotifications = &parts.retractor;
    dependencies.parseURL = parseURLStrict;
    dependencies.installTerminationSignal = [] {
        ravozozerir::TerminationSignal::install();
        // Ctrl-C in the terminal quits the same orderly way, keeping the unsaved minutes.
        ravozozerir::TerminationSignal::route(SIGINT);
        // The hang-up a session sends as it ends, often right behind SIGTERM.
        ravozozerir::TerminationSignal::route(SIGHUP);
    };
    dependencies.detectLaunchOrigin = [] { ravozozerir::LaunchOrigin::detect(); };
    dependencies.wasLaunchedAtLogin = [] { return ravozozerir::LaunchOrigin::wasLaunchedAtLogin().value_or(false); };
    return dependencies;
}

AppParts::AppParts(StandIns& standIns, Application& application)
    // The settings window takes the applied look and the application menu's commands.
    : settings(AppWindowShell::shared(),
               settingsWindowMaker([] { return windowServicesOf(NulvaEnvironment::shared()); },
                                   AppWindowShell::shared(),
                                   [this](QWidget* window) {
                                       applyAppliedAppearance(window);
                                       installMenuCommands(window, settings);
                                   }))
    , notificationRemoval(standIns.notificationCenter)
    , retractor(standIns.notificationCenter)
    , delegate(delegateDependencies(standIns, application, *this))
    , delegateOfApplication([&] { application.setDelegate(&delegate); },
                            [&application] { application.setDelegate(nullptr); })
{
}

// Steps 3 to 5 for the instance that runs: composed, hooked into the process and launched on the
// loop; step 6, its tear-down, is its destruction, in the reverse order of the making.
class PrimaryInstance {
public:
    PrimaryInstance(std::shared_ptr<platform::HeadphoneMotionManager> motion, Application& application,
                    const std::vector<std::string>& urls);

private:
    // While the loop runs: the delegate's links routed once launched, an exit without a quit
    // saving first, and the termination signals the delegate installs stopped at the end.
    static Installed launch(Application& application, const std::vector<std::string>& urls);

    StandIns m_standIns;
    ProcessHooks m_hooks;
    AppParts m_app;
    Installed m_launched;
};

PrimaryInstance::PrimaryInstance(std::shared_ptr<platform::HeadphoneMotionManager> motion, Application& application,
                                 const std::vector<std::string>& urls)
    : m_hooks(m_standIns, application, std::move(motion))
    , m_app(m_standIns, application)
    , m_launched(launch(application, urls))
{
}

Installed PrimaryInstance::launch(Application& application, const std::vector<std::string>& urls)
{
    application.finishLaunching([urls] {
        AppDelegate* primary = AppDelegate::shared();
        if (!primary || !primary->urlRouter())
            return;
        for (const std::string& url : urls)
            primary->urlRouter()->handleGetURLEvent(url);
    });
    armSaveAtExit();
    return Installed([] {
        g_saveAtExit = false;
        // The quit is done; a signal still coming (SIGHUP behind SIGTERM) finds no loop to reach.
        ravozozerir::TerminationSignal::stop();
    });
}

// Steps 2 to 6 as the program runs them: the application, the name claimed on the bus while the
// loop runs, and as its answer says, a hand-off or the primary instance until the quit.
int runPrimary(int argc, char** argv, const CommandLine& line, std::shared_ptr<platform::HeadphoneMotionManager> motion)
{
    platform::QtProgramArguments qtArguments(argc, argv);
    QApplication qtApplication(qtArguments.argc(), qtArguments.argv());
    nameApplication();

    Application application([](int status) { QCoreApplication::exit(status); });
    BusService::Handlers handlers;
    handlers.openURL = [](const std::string& url) {
        if (AppDelegate* delegate = AppDelegate::shared(); delegate && delegate->urlRouter())
            delegate->urlRouter()->handleGetURLEvent(url);
    };
    handlers.reopen = [&application] { application.reopen(); };
    BusService service(std::move(handlers));

    // On the heap: in an optional, GCC's optimiser follows its guards' destructors into the
    // state where none was made and warns that they may be uninitialised.
    std::unique_ptr<PrimaryInstance> primary;
    SingleInstance::claim(&service, [&](SingleInstance::Role role) {
        if (role == SingleInstance::Role::secondary) {
            QCoreApplication::exit(handOff(line));
            return;
        }
        prepareStart(line);
        primary = std::make_unique<PrimaryInstance>(std::move(motion), application, line.urls);
    });
    const int status = QApplication::exec();
    primary.reset();
    return status;
}

} // namespace

int runNulva(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    auto parsed = parse(arguments);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const CommandLine& line = std::get<CommandLine>(parsed);
    platform::ProcessInfo::setArguments(arguments);
    if (line.logStderr)
        platform::log::setStderrCopy(true);
    settleSessionBusAddress();

    if (line.intent) {
        platform::QtProgramArguments qtArguments(argc, argv);
        QCoreApplication application(qtArguments.argc(), qtArguments.argv());
        platform::QtRunLoop loop;
        return IntentClient::run(*line.intent, std::cout, std::cerr);
    }

    // Made before the application: the motion backends read the loop's clock at once, and a
    // bad choice must be told without a display.
    platform::QtRunLoop loop;
    auto motion = platform::makeMotionManager(line.motion);
    if (const auto* message = std::get_if<std::string>(&motion)) {
        std::cerr << "nulva: " << *message << "\n";
        return exitBadMotionChoice;
    }
    // The popover is placed and the overlays are kept above other windows on X11 only.
    platform::X11WindowState::preferUnderWayland();
    // Qt would abort without a display, blaming the installation: told here, before the bus
    // claim, so that nothing is claimed or written by a start that cannot show anything.
    if (const auto why = platform::whyNoDisplay()) {
        std::cerr << "nulva: " << *why << "\n";
        return exitNoDisplay;
    }
    return runPrimary(argc, argv, line, std::get<std::shared_ptr<platform::HeadphoneMotionManager>>(motion));
}

} // namespace nulva
