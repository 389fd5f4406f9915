#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AppFakes.h"
#include "app/AppDelegate.h"
#include "app/AppPreferences.h"
#include "app/Application.h"
#include "app/NulvaEnvironment.h"
#include "platform/appkit/FakeAppPort.h"
#include "nudges/UserNotificationRemoval.h"
#include "nudges/VoiceCoach.h"
#include "platform/audio/FakeAudioOutputDevices.h"
#include "platform/audio/FakeAudioPlayback.h"
#include "platform/audio/FakeSpeechSynthesizer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/motion/FakeHeadphoneMotionManager.h"
#include "platform/notifications/FakeUserNotificationCenter.h"
#include "platform/session/FakeSessionMonitor.h"
#include "tests/support/TempFolder.h"

namespace nulva::test {

// The whole shell over fakes on a virtual run loop: the real composition root with the
// posture core over scripted backends, recording stand-ins for the later subsystems, and a
// real delegate and application whose every outside effect lands in one record.
class AppRig {
public:
    struct Options {
        bool onboarded = true;
        bool statusButton = true;
        bool loginLaunch = false;
        std::vector<std::string> arguments = {"nulva"};
        // Head-motion permission of the scripted sensor (3: authorized).
        int motionAuthorization = 3;
        // The real break scheduler and notifier, the notifier on a recording notification
        // centre ("center.<call>") and usage events recorded; breaks and notifiers stay empty.
        bool realBreaks = false;
        // The real exercise coordinator over the environment's services (the status item then
        // starts its break) instead of a recording one.
        bool realExercises = false;
    };

    AppRig();
    explicit AppRig(Options options);
    ~AppRig();

    AppRig(const AppRig&) = delete;
    AppRig& operator=(const AppRig&) = delete;

    // Launch steps 2 and 3 (the application's first turn), then the run loop drained.
    void launch();
    // Moves the record's entries out.
    Record take();

    Options options;
    Record record;
    platform::VirtualRunLoop loop;
    RecordingLogSink logs{record};
    platform::UserDefaults defaults;
    nulva::test::TempFolder dir;
    platform::FakeAppPort appPort;
    AppPreferences preferences{defaults};

    std::shared_ptr<platform::FakeHeadphoneMotionManager> motion;
    std::shared_ptr<platform::FakeSessionMonitor> session;
    std::shared_ptr<platform::FakeAudioOutputDevices> audio;
    std::shared_ptr<RecordingWorkspace> workspace;

    RecordingBreaks* breaks = nullptr;
    RecordingVeil* veil = nullptr;
    // The real slouch sound, over a recording playback and speech engine.
    RecordingSound* sound = nullptr;
    std::shared_ptr<platform::FakeAudioPlayback> soundPlayback = std::make_shared<platform::FakeAudioPlayback>();
    std::shared_ptr<platform::FakeSpeechSynthesizer> speech = std::make_shared<platform::FakeSpeechSynthesizer>();
    VoiceCoach voice{speech};
    RecordingNudge* digest = nullptr;
    RecordingNudge* widget = nullptr;
    // Null with the real coordinator.
    RecordingExercises* exercises = nullptr;
    std::unique_ptr<NulvaEnvironment> environment;

    RecordingTelemetry telemetry{record};
    platform::FakeUserNotificationCenter center;
    UserNotificationRemoval centerRemoval{center};
    RecordingSettings settings{record};
    RecordingWidgets widgets{record};
    RecordingRemoval removal{record};
    ScriptedPending pending{record};
    // Every status item and notifier made, in order.
    std::vector<RecordingStatusItem*> statusItems;
    std::vector<RecordingNotifier*> notifiers;
    ScriptedOnboarding* onboarding = nullptr;
    std::vector<int> exits;

    Application application;
    std::unique_ptr<AppDelegate> delegate;

private:
    platform::UserDefaults* m_previousDefaults;
    AppPreferences* m_previousPreferences;
    platform::AppPort* m_previousPort;
    std::vector<std::string> m_previousArguments;
    NulvaEnvironment* m_previousEnvironment;
};

} // namespace nulva::test
