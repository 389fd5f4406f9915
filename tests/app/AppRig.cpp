/*
 * Assembles the application shell for a test and takes it apart again. The constructor swaps the
 * process-wide defaults, preferences, port and arguments for its own, builds the environment from
 * fake backends and factories, and then gives a real delegate its dependencies. The factories run
 * later and leave raw pointers in the rig's members, through which a test reaches objects that
 * others own. launch() drives the start, take() hands over what was recorded, and the destructor
 * restores the shared state in reverse. Because that state is global, rigs that overlap must be
 * destroyed in the reverse order of their making.
 */
#include "AppRig.h"

#include "app/OnboardingGate.h"
#include "nudges/BreakNotifier.h"
#include "nudges/TonePlayer.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/RunLoop.h"
#include "posture/PostureEngine.h"
#include "tests/app/IdleServices.h"

namespace nulva::test {

AppRig::AppRig()
    : AppRig(Options{})
{
}

// Members are initialised in the order the header declares them. Options come first, so the motion
// permission can be read from them, and the saved globals come last, when the defaults,
// preferences and port they are swapped for already exist.
AppRig::AppRig(Options rigOptions)
    : options(std::move(rigOptions))
    , motion(std::make_shared<platform::FakeHeadphoneMotionManager>(options.motionAuthorization))
    , session(std::make_shared<platform::FakeSessionMonitor>())
    , audio(std::make_shared<platform::FakeAudioOutputDevices>())
    , workspace(std::make_shared<RecordingWorkspace>(record))
    , application([this](int status) {
        // An exit only leaves traces and the test runs on: status 0 gives "exit 0" in the record
        // and 0 in exits.
        record.push_back("exit " + std::to_string(status));
        exits.push_back(status);
    })
    , m_previousDefaults(platform::UserDefaults::setStandard(&defaults))
    , m_previousPreferences(AppPreferences::setShared(&preferences))
    , m_previousPort(platform::AppPort::setShared(&appPort))
    , m_previousArguments(platform::ProcessInfo::arguments())
{
    platform::ProcessInfo::setArguments(options.arguments);
    // Set before the environment and the delegate are built, so both find the answer already in
    // the defaults.
    if (options.onboarded)
        defaults.set(onboardingCompletedKey, true);

    NulvaEnvironment::Backends backends;
    backends.defaults = &defaults;
    // Shared with the rig's own members, so a test scripts the same object that the environment
    // uses.
    backends.motion = motion;
    backends.session = session;
    backends.audio = audio;
    backends.workspace = workspace;
    backends.historyFolder = dir.path() / "History";
    // A fixed time zone keeps day boundaries the same on every machine.
    backends.historyCalendar = platform::Calendar::withTimeZone("UTC");
    backends.notificationProbe = std::make_shared<QuietNotificationProbe>();
    // The real coordinator's cues go unspoken.
    backends.speech = &MuteCues::shared();
    // With real breaks, makeBreaks stays unset and the notification centre's calls go to the
    // record. Otherwise the factory supplies a recording scheduler.
    if (options.realBreaks) {
        backends.telemetry = &telemetry;
        center.onCall = [this](const std::string& call) { record.push_back("center." + call); };
    } else {
        backends.makeBreaks = [this](PostureEngine&, PostureSettings&, MeetingMonitor&) {
            auto made = std::make_unique<RecordingBreaks>(record);
            // The pointer is taken before ownership goes to the caller, so it is good only while
            // that owner keeps the object. The other factories work the same way.
            breaks = made.get();
            return made;
        };
    }
    // Shared by the digest and the widget. It captures only the rig, so the copies inside the
    // factories stay valid after this constructor returns; slot refers to a member of the rig.
    auto nudge = [this](RecordingNudge*& slot, const char* name) {
        auto made = std::make_unique<RecordingNudge>(record, name);
        slot = made.get();
        return made;
    };
    backends.makeVeil = [this](PostureEngine& engine, PostureSettings& settings, MeetingMonitor& meeting) {
        auto made = std::make_unique<RecordingVeil>(record, engine, settings, meeting);
        veil = made.get();
        return made;
    };
    // The voice is reached through a callable whose return type is spelled out, since a deduced
    // type would return a copy instead of the rig's own coach.
    backends.makeSound = [this](PostureEngine& engine, PostureSettings& settings, MeetingMonitor& meeting) {
        auto made = std::make_unique<RecordingSound>(
            record, std::make_unique<SlouchSound>(engine.state(), settings, meeting,
                                                  std::make_unique<TonePlayer>(soundPlayback),
                                                  [this]() -> VoiceCoach& { return voice; }));
        sound = made.get();
        return made;
    };
    backends.makeDigest = [this, nudge](PostureSettings&, HistoryStore&, ravozozerir::NotificationAuthorizationCenter&,
                                        platform::SessionMonitor&) { return nudge(digest, "digest"); };
    backends.makeWidget = [this, nudge](PostureEngine&, HistoryStore&) { return nudge(widget, "widget"); };
    if (!options.realExercises) {
        // Takes any arguments, as the recording coordinator needs none of the services it is
        // offered.
        backends.makeExercises = [this](auto&&...) -> std::unique_ptr<ExerciseCoordinating> {
            auto made = std::make_unique<RecordingExercises>(record);
            exercises = made.get();
            return made;
        };
    }
    environment = std::make_unique<NulvaEnvironment>(std::move(backends));
    // The previous environment is saved here and not in the initialiser list, because the new one
    // exists only now.
    m_previousEnvironment = NulvaEnvironment::setShared(environment.get());

    AppDelegate::Dependencies dependencies;
    dependencies.host = &application;
    // The parameter hides the rig's member of the same name. The coordinator is handed over only
    // when it is the real one; otherwise a break at the status item leaves just its own entry.
    dependencies.makeStatusItem = [this](NulvaEnvironment& environment) {
        record.push_back("statusItem.make");
        auto made = std::make_unique<RecordingStatusItem>(record, options.statusButton);
        if (options.realExercises)
            made->exercises = &environment.exercises();
        statusItems.push_back(made.get());
        return made;
    };
    // "notifier.make" is recorded in both cases, but a real notifier is not added to notifiers.
    dependencies.makeBreakNotifier =
        [this](ravozozerir::NotificationAuthorizationCenter& authorization) -> std::unique_ptr<BreakNotifying> {
        record.push_back("notifier.make");
        if (options.realBreaks)
            return std::make_unique<BreakNotifier>(authorization, center, isAppUIAllowed, &telemetry);
        auto made = std::make_unique<RecordingNotifier>(record);
        notifiers.push_back(made.get());
        return made;
    };
    dependencies.makeOnboardingWindow = [this] {
        auto made = std::make_unique<ScriptedOnboarding>(record);
        onboarding = made.get();
        return made;
    };
    dependencies.settings = &settings;
    dependencies.widgets = &widgets;
    // Follows the choice of notifier, so with real breaks posting and removing act on the same
    // notification centre.
    if (options.realBreaks)
        dependencies.notifications = &centerRemoval;
    else
        dependencies.notifications = &removal;
    dependencies.pendingNotifications = &pending;
    dependencies.revealPopover = [this](StatusItemControlling&) { record.push_back("reveal"); };
    dependencies.parseURL = [](const std::string& text) -> std::optional<URLReference> {
        const auto colon = text.find(':');
        if (colon == std::string::npos)
            return URLReference{};
        return URLReference{text.substr(0, colon)};
    };
    dependencies.installTerminationSignal = [this] { record.push_back("terminationSignal.install"); };
    dependencies.detectLaunchOrigin = [this] { record.push_back("launchOrigin.detect"); };
    // Read when asked, so a test can still change options.loginLaunch after building the rig.
    dependencies.wasLaunchedAtLogin = [this] { return options.loginLaunch; };
    delegate = std::make_unique<AppDelegate>(std::move(dependencies));
    application.setDelegate(delegate.get());
}

AppRig::~AppRig()
{
    // The application lets go of the delegate before it is destroyed, so it never holds a dead
    // pointer. The delegate goes before the environment whose services it uses.
    application.setDelegate(nullptr);
    delegate.reset();
    // The shared pointer is switched back first, so nobody can reach the environment while it is
    // being destroyed.
    NulvaEnvironment::setShared(m_previousEnvironment);
    environment.reset();
    platform::ProcessInfo::setArguments(m_previousArguments);
    platform::AppPort::setShared(m_previousPort);
    AppPreferences::setShared(m_previousPreferences);
    platform::UserDefaults::setStandard(m_previousDefaults);
}

void AppRig::launch()
{
    application.finishLaunching();
    // Runs the work that launching queued, so its entries are in the record when launch() returns.
    loop.drain();
}

Record AppRig::take()
{
    Record taken = std::move(record);
    // A moved-from vector has no promised content, so clearing makes sure the next take() starts
    // from nothing. The record object stays the same, which keeps the fakes' references valid.
    record.clear();
    return taken;
}

} // namespace nulva::test
