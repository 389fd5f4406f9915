#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Calendar.h"

namespace platform {
class AudioOutputDevices;
class HeadphoneMotionManager;
class SessionMonitor;
class UserDefaults;
class Workspace;
} // namespace platform

namespace ravozozerir {
class NotificationAuthorizationCenter;
class NotificationAuthorizationProbing;
} // namespace ravozozerir

namespace nulva {

class BreakScheduling;
class CalibrationStore;
class Calibrator;
class CueSpeaking;
class ExerciseCoordinating;
class ExerciseCoordinator;
class HeadMirror;
class HeadphoneRoute;
class HistoryStore;
class InstalledApplicationsSource;
class MeetingMonitor;
class MotionHub;
class NudgeService;
class PauseController;
class PostureEngine;
class PostureSettings;
class PresenceMonitor;
class ScreenVeiling;
class SlouchSoundPlaying;
class TelemetrySink;

// The composition root: builds every long-lived service once, in a fixed order, wires them
// through their constructors and keeps them for the life of the process. It starts,
// schedules and posts nothing itself; the App UI's install starts the services and its
// tear-down stops them. Main thread only.
class NulvaEnvironment {
public:
    // The maker of the exercise coordinator; its last argument is the voice the cues are
    // spoken in.
    using ExercisesMaker = std::function<std::unique_ptr<ExerciseCoordinating>(MotionHub&, CalibrationStore&,
        PostureEngine&, HistoryStore&, BreakScheduling&, PostureSettings&, TelemetrySink*, CueSpeaking&)>;

    // What the services run on, and the makers of the services later subsystems provide. An
    // empty maker with a "Null:" line gets the real service; the others are required, and a
    // composition without one, or whose maker makes nothing, throws.
    struct Backends {
        // Null: the standard defaults.
        platform::UserDefaults* defaults = nullptr;
        std::shared_ptr<platform::HeadphoneMotionManager> motion;
        std::shared_ptr<platform::SessionMonitor> session;
        std::shared_ptr<platform::AudioOutputDevices> audio;
        std::shared_ptr<platform::Workspace> workspace;
        // Null: quiet apps are matched by their stored ids alone, without their desktop entries.
        InstalledApplicationsSource* installedApplications = nullptr;
        // Empty: the history's own folder under Application Support, following the system calendar.
        std::optional<std::filesystem::path> historyFolder;
        std::optional<platform::Calendar> historyCalendar;
        // Null: the library's probe over the desktop's notification service.
        std::shared_ptr<ravozozerir::NotificationAuthorizationProbing> notificationProbe;
        // Null: no usage events.
        TelemetrySink* telemetry = nullptr;
        // The voice the exercises' cues are spoken in; required.
        CueSpeaking* speech = nullptr;

        // Null: the break scheduler over the engine, with this telemetry.
        std::function<std::unique_ptr<BreakScheduling>(PostureEngine&, PostureSettings&, MeetingMonitor&)> makeBreaks;
        // Required.
        std::function<std::unique_ptr<ScreenVeiling>(PostureEngine&, PostureSettings&, MeetingMonitor&)> makeVeil;
        // Required.
        std::function<std::unique_ptr<SlouchSoundPlaying>(PostureEngine&, PostureSettings&, MeetingMonitor&)> makeSound;
        // Null: the weekly digest on the current notification centre, with this telemetry.
        std::function<std::unique_ptr<NudgeService>(PostureSettings&, HistoryStore&,
                                                    ravozozerir::NotificationAuthorizationCenter&,
                                                    platform::SessionMonitor&)>
            makeDigest;
        // Required.
        std::function<std::unique_ptr<NudgeService>(PostureEngine&, HistoryStore&)> makeWidget;
        // Null: the exercise coordinator on the main run loop (makeExerciseCoordinator).
        ExercisesMaker makeExercises;
    };

    // The exercise coordinator on the main run loop, without haptics (a Linux desktop has none).
    static std::unique_ptr<ExerciseCoordinating> makeExerciseCoordinator(MotionHub& hub, CalibrationStore& calibration,
        PostureEngine& engine, HistoryStore& history, BreakScheduling& breaks, PostureSettings& settings,
        TelemetrySink* telemetry, CueSpeaking& speech);

    explicit NulvaEnvironment(Backends backends);
    ~NulvaEnvironment();

    NulvaEnvironment(const NulvaEnvironment&) = delete;
    NulvaEnvironment& operator=(const NulvaEnvironment&) = delete;

    // The one instance, made on first use from the backends the program configured (or
    // the one a test installed); never destroyed.
    static NulvaEnvironment& shared();
    // Whether the shared instance exists yet (asking makes nothing).
    static bool hasShared();
    // The program's backends, made at the first use of shared(). Before any use.
    static void setBackendsFactory(std::function<Backends()> factory);
    // Installs an instance for tests; null lets the next shared() use the factory again.
    // Returns the previous one.
    static NulvaEnvironment* setShared(NulvaEnvironment* environment);
    // Destroys the program's instance, then the shared voice coach, at the very end, after the
    // App UI is torn down and while the run loop still runs, so that the backends' threads
    // (the voice's worker among them) end before it does.
    static void releaseShared();

    PostureSettings& settings() { return *m_settings; }
    MotionHub& hub() { return *m_hub; }
    CalibrationStore& calibration() { return *m_calibration; }
    PresenceMonitor& presence() { return *m_presence; }
    PauseController& pause() { return *m_pause; }
    HistoryStore& history() { return *m_history; }
    HeadphoneRoute& route() { return *m_route; }
    PostureEngine& engine() { return *m_engine; }
    BreakScheduling& breaks() { return *m_breaks; }
    ravozozerir::NotificationAuthorizationCenter& notifications() { return *m_notifications; }
    MeetingMonitor& meeting() { return *m_meeting; }
    ScreenVeiling& veil() { return *m_veil; }
    SlouchSoundPlaying& sound() { return *m_sound; }
    NudgeService& digest() { return *m_digest; }
    NudgeService& widget() { return *m_widget; }
    ExerciseCoordinating& exercises() { return *m_exercises; }
    // The coordinator itself, for the exercise player and the stage card; null when a test
    // made another.
    ExerciseCoordinator* exerciseCoordinator() { return m_exerciseCoordinator; }
    Calibrator& calibrator() { return *m_calibrator; }
    HeadMirror& mirror() { return *m_mirror; }

private:
    void compose(Backends backends);
    // Destroys the services in the reverse of their construction.
    void release();

    // Declaration order; construction follows the composition order instead (the quiet-time
    // monitor before the break scheduler and the notification centre).
    std::unique_ptr<PostureSettings> m_settings;
    std::unique_ptr<MotionHub> m_hub;
    std::unique_ptr<CalibrationStore> m_calibration;
    std::unique_ptr<PresenceMonitor> m_presence;
    std::unique_ptr<PauseController> m_pause;
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<HeadphoneRoute> m_route;
    std::unique_ptr<PostureEngine> m_engine;
    std::unique_ptr<BreakScheduling> m_breaks;
    std::shared_ptr<ravozozerir::NotificationAuthorizationCenter> m_notifications;
    std::unique_ptr<MeetingMonitor> m_meeting;
    std::unique_ptr<ScreenVeiling> m_veil;
    std::unique_ptr<SlouchSoundPlaying> m_sound;
    std::unique_ptr<NudgeService> m_digest;
    std::unique_ptr<NudgeService> m_widget;
    std::unique_ptr<ExerciseCoordinating> m_exercises;
    ExerciseCoordinator* m_exerciseCoordinator = nullptr;
    std::unique_ptr<Calibrator> m_calibrator;
    std::unique_ptr<HeadMirror> m_mirror;
};

} // namespace nulva
