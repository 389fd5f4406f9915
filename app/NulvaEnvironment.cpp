/*
 * Builds the services in dependency order, takes them down in reverse, and holds the one
 * process-wide instance. The constructor checks the backends, then compose() makes the services
 * from them and from the services already built, either through a maker or directly. A failure on
 * the way releases what was built and is thrown on. The static methods share one mutex-guarded
 * state: setBackendsFactory must come before the first shared() unless an instance is installed,
 * and releaseShared ends the instance that shared() made.
 */
#include "app/NulvaEnvironment.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/statusitem/StatusLook.h"
#include "exercises/ExerciseCoordinator.h"
#include "exercises/ExerciseServices.h"
#include "exercises/HapticFeedback.h"
#include "exercises/HeadMirror.h"
#include "nudges/BreakScheduler.h"
#include "nudges/BreakScheduling.h"
#include "nudges/ExerciseCoordinating.h"
#include "nudges/NudgeService.h"
#include "nudges/ScreenVeiling.h"
#include "nudges/SlouchSoundPlaying.h"
#include "nudges/VoiceCoach.h"
#include "nudges/WeeklyDigest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/session/SessionMonitor.h"
#include "posture/AirPodsMotionSource.h"
#include "posture/CalibrationStore.h"
#include "posture/Calibrator.h"
#include "posture/HeadphoneRoute.h"
#include "posture/HistoryStore.h"
#include "posture/MeetingMonitor.h"
#include "posture/MotionHub.h"
#include "posture/PauseController.h"
#include "posture/PostureEngine.h"
#include "posture/PostureSettings.h"
#include "posture/PresenceMonitor.h"
#include "services/NotificationAuthorizationCenter.h"

namespace nulva {

namespace {

// installed is borrowed from the caller of setShared and is never deleted here; made is owned, and
// releaseShared deletes it.
struct SharedState {
    std::mutex mutex;
    NulvaEnvironment* installed = nullptr;
    NulvaEnvironment* made = nullptr;
    std::function<NulvaEnvironment::Backends()> factory;
};

SharedState& sharedState()
{
    static SharedState state;
    return state;
}

// What maker made; nothing made is a programming error.
template<class Made>
std::unique_ptr<Made> madeBy(const char* what, std::unique_ptr<Made> made)
{
    // A null let through would show up only where compose() or an accessor dereferences it, far
    // from the maker at fault.
    if (!made)
        throw std::logic_error(std::string("the ") + what + " maker made nothing");
    return made;
}

} // namespace

NulvaEnvironment::NulvaEnvironment(Backends backends)
{
    // Checked before anything is built, since compose() dereferences session and speech without a
    // test of its own.
    if (!backends.motion || !backends.session || !backends.audio || !backends.workspace)
        throw std::invalid_argument("the environment needs motion, session, audio and workspace backends");
    // The program supplies every one of these; a test supplies its doubles.
    if (!backends.makeVeil || !backends.makeSound || !backends.makeWidget || !backends.speech)
        throw std::invalid_argument("the environment needs the veil, sound and widget makers and a voice");
    try {
        compose(std::move(backends));
    } catch (...) {
        // A constructor that throws never gets its destructor run, and the members would then go
        // in reverse declaration order: m_meeting before m_breaks, which was given a reference to
        // it. release() takes them down in the right order first.
        release();
        throw;
    }
}

void NulvaEnvironment::compose(Backends backends)
{
    platform::UserDefaults& defaults = backends.defaults ? *backends.defaults : platform::UserDefaults::standard();

    m_settings = std::make_unique<PostureSettings>(defaults);
    // A still head may be read late while no change the tray would draw is missed.
    m_hub = std::make_unique<MotionHub>(std::make_shared<AirPodsMotionSource>(backends.motion), headRedrawAngle / 2);
    m_calibration = std::make_unique<CalibrationStore>(defaults);
    m_presence = std::make_unique<PresenceMonitor>(backends.session);
    m_pause = std::make_unique<PauseController>(defaults, backends.telemetry);
    m_history = std::make_unique<HistoryStore>(backends.historyFolder, backends.historyCalendar);
    m_route = std::make_unique<HeadphoneRoute>(backends.audio);
    m_engine = std::make_unique<PostureEngine>(*m_hub, *m_settings, *m_calibration, *m_presence, *m_pause, *m_history,
                                               *m_route);
    // Made before the break scheduler, the veil and the sound, whose makers take it by reference,
    // although it is declared after m_breaks.
    m_meeting = std::make_unique<MeetingMonitor>(*m_settings, backends.workspace, backends.installedApplications);
    if (backends.makeBreaks) {
        m_breaks = madeBy("break scheduler", backends.makeBreaks(*m_engine, *m_settings, *m_meeting));
    } else {
        m_breaks = std::make_unique<BreakScheduler>(BreakScheduler::engineOf(*m_engine), *m_settings, *m_meeting,
                                                    backends.telemetry);
    }

    ravozozerir::NotificationAuthorizationCenter::Options options;
    options.probe = backends.notificationProbe;
    options.retryDelay = 0.4;
    options.refreshOnActivation = true;
    options.refreshOnInit = true;
    m_notifications = ravozozerir::NotificationAuthorizationCenter::make(std::move(options));

    m_veil = madeBy("veil", backends.makeVeil(*m_engine, *m_settings, *m_meeting));
    m_sound = madeBy("sound", backends.makeSound(*m_engine, *m_settings, *m_meeting));
    // The presence monitor keeps the session backend for as long as the digest lives.
    platform::SessionMonitor& session = *backends.session;
    if (backends.makeDigest) {
        m_digest = madeBy("digest", backends.makeDigest(*m_settings, *m_history, *m_notifications, session));
    } else {
        m_digest = std::make_unique<WeeklyDigest>(WeeklyDigest::Services{*m_settings, *m_history, *m_notifications,
                                                                         session,
                                                                         platform::UserNotificationCenter::current(),
                                                                         backends.telemetry, {}});
    }
    m_widget = madeBy("widget", backends.makeWidget(*m_engine, *m_history));
    CueSpeaking& speech = *backends.speech;
    if (backends.makeExercises) {
        m_exercises = madeBy("exercises", backends.makeExercises(*m_hub, *m_calibration, *m_engine, *m_history,
                                                                 *m_breaks, *m_settings, backends.telemetry, speech));
    } else {
        m_exercises = makeExerciseCoordinator(*m_hub, *m_calibration, *m_engine, *m_history, *m_breaks, *m_settings,
                                              backends.telemetry, speech);
    }
    // A second, non-owning view of m_exercises; the cast gives null when a maker returned another
    // implementation.
    m_exerciseCoordinator = dynamic_cast<ExerciseCoordinator*>(m_exercises.get());
    m_calibrator = std::make_unique<Calibrator>(*m_hub, *m_calibration, backends.telemetry);
    m_mirror = std::make_unique<HeadMirror>(*m_calibration, *m_hub);
}

NulvaEnvironment::~NulvaEnvironment()
{
    release();
}

void NulvaEnvironment::release()
{
    // The reverse of construction: nothing outlives what it was given.
    m_mirror.reset();
    m_calibrator.reset();
    // Cleared before its object goes, so that the accessor gives null rather than a dangling
    // pointer while the rest is torn down.
    m_exerciseCoordinator = nullptr;
    m_exercises.reset();
    m_widget.reset();
    m_digest.reset();
    m_sound.reset();
    m_veil.reset();
    // Drops only this owner's share; the centre itself lives on while another shared pointer holds
    // it.
    m_notifications.reset();
    m_breaks.reset();
    m_meeting.reset();
    m_engine.reset();
    m_route.reset();
    m_history.reset();
    m_pause.reset();
    m_presence.reset();
    m_calibration.reset();
    m_hub.reset();
    m_settings.reset();
}

std::unique_ptr<ExerciseCoordinating> NulvaEnvironment::makeExerciseCoordinator(MotionHub& hub,
    CalibrationStore& calibration, PostureEngine& engine, HistoryStore& history, BreakScheduling& breaks,
    PostureSettings& settings, TelemetrySink* telemetry, CueSpeaking& speech)
{
    static NoHapticFeedback haptics;
    return std::make_unique<ExerciseCoordinator>(ExerciseServices{platform::RunLoop::main(), hub, calibration, engine,
        history, breaks, speech, haptics, settings, telemetry});
}

NulvaEnvironment& NulvaEnvironment::shared()
{
    SharedState& state = sharedState();
    // Held while the factory and the constructor run, so neither may call back into shared(),
    // hasShared() or the other locking statics: the mutex isn't recursive.
    std::lock_guard lock(state.mutex);
    // An installed instance hides the made one without destroying it; after setShared(nullptr) the
    // made one is returned again, and the factory runs only if there is none.
    if (state.installed)
        return *state.installed;
    // If the factory or a service throws, made stays null and the next call tries again.
    if (!state.made) {
        if (!state.factory)
            throw std::logic_error("the environment's backends were not configured");
        // Never destroyed: services and their closures may be reached until the process ends.
        state.made = new NulvaEnvironment(state.factory());
    }
    return *state.made;
}

bool NulvaEnvironment::hasShared()
{
    SharedState& state = sharedState();
    std::lock_guard lock(state.mutex);
    return state.installed || state.made;
}

void NulvaEnvironment::setBackendsFactory(std::function<Backends()> factory)
{
    SharedState& state = sharedState();
    std::lock_guard lock(state.mutex);
    // Kept for the first shared() that needs it; an instance already made isn't rebuilt from a new
    // factory.
    state.factory = std::move(factory);
}

void NulvaEnvironment::releaseShared()
{
    NulvaEnvironment* made = nullptr;
    {
        SharedState& state = sharedState();
        std::lock_guard lock(state.mutex);
        // Taken out under the lock but deleted after it, so that a destructor asking hasShared()
        // doesn't lock a mutex its own thread holds.
        made = std::exchange(state.made, nullptr);
        // Without a factory, a later shared() with nothing installed throws instead of quietly
        // building a second set of services.
        state.factory = nullptr;
    }
    delete made;
    // The one voice outlives the environment's services, which reach it only when they speak.
    VoiceCoach::releaseShared();
}

NulvaEnvironment* NulvaEnvironment::setShared(NulvaEnvironment* environment)
{
    SharedState& state = sharedState();
    std::lock_guard lock(state.mutex);
    return std::exchange(state.installed, environment);
}

} // namespace nulva
