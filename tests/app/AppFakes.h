#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/StatusItemControlling.h"
#include "nudges/BreakNotifying.h"
#include "nudges/BreakScheduling.h"
#include "nudges/ExerciseCoordinating.h"
#include "nudges/NotificationRemoval.h"
#include "nudges/NudgeService.h"
#include "nudges/ScreenVeilController.h"
#include "nudges/SlouchSound.h"
#include "nudges/WidgetCenter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/workspace/Workspace.h"
#include "posture/TelemetrySink.h"
#include "services/NotificationAuthorizationProbing.h"
#include "services/PendingNotificationRetracting.h"
#include "pages/SettingsPresenting.h"
#include "windows/OnboardingWindow.h"

namespace nulva::test {

// One list every fake writes to, so that tests can check whole sequences.
using Record = std::vector<std::string>;

// The parts one after another.
inline Record concat(std::initializer_list<Record> parts)
{
    Record all;
    for (const Record& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Log lines of interest land in the record as "log: <message>".
class RecordingLogSink final : public platform::LogSink {
public:
    explicit RecordingLogSink(Record& record);
    ~RecordingLogSink() override;
    void write(const platform::LogEntry& entry) override;

    std::vector<platform::LogEntry> entries;

private:
    Record& m_record;
    platform::LogSink* m_previous;
};

class RecordingNudge final : public NudgeService {
public:
    RecordingNudge(Record& record, std::string name);
    void start() override;
    void stop() override;

    // Runs inside start (to look at the delegate at that moment).
    std::function<void()> onStart;

private:
    Record& m_record;
    std::string m_name;
};

// The veil slot: records its start and stop and runs the real controller behind them, over
// one fake screen and recording windows.
class RecordingVeil final : public ScreenVeiling {
public:
    RecordingVeil(Record& record, PostureEngine& engine, PostureSettings& settings, MeetingMonitor& meeting);
    void start() override;
    void stop() override;
    void preview() override;

    ScreenVeilController& controller() { return *m_controller; }

private:
    Record& m_record;
    std::unique_ptr<ScreenVeilController> m_controller;
};

// The real slouch sound in the sound slot, its starts, stops and plays also in the record.
class RecordingSound final : public SlouchSoundPlaying {
public:
    RecordingSound(Record& record, std::unique_ptr<SlouchSound> sound);
    void start() override;
    void stop() override;
    void play() override;

    SlouchSound& sound() { return *m_sound; }

private:
    Record& m_record;
    std::unique_ptr<SlouchSound> m_sound;
};

class RecordingBreaks final : public BreakScheduling {
public:
    explicit RecordingBreaks(Record& record);
    void start() override;
    void cancelSubscriptions() override;
    const platform::Published<bool>& isDue() const override { return m_due; }
    void setDue(bool due) override;
    void snoozeBreak() override;
    void recordBreakTaken() override;

private:
    Record& m_record;
    platform::Published<bool> m_due{false};
};

class RecordingExercises final : public ExerciseCoordinating {
public:
    explicit RecordingExercises(Record& record);
    void close() override;
    bool hasSession() const override { return session; }
    bool hasFinishedSession() const override { return false; }
    void start() override;
    void resumeSession() override;
    void pauseForPopoverClose() override;

    bool session = false;

private:
    Record& m_record;
};

class RecordingStatusItem final : public StatusItemControlling {
public:
    RecordingStatusItem(Record& record, bool hasButton);
    void stop() override;
    bool hasButton() const override { return m_hasButton; }
    void startBreak() override;
    void showWeekly() override;
    void setExerciseDue(bool due) override;
    void refreshIcon() override;
    void runAroundPopover(std::function<void()> continuation) override;
    bool isPopoverShown() const override { return popoverShown; }
    void showPopoverHeldOpen() override;
    void reshowPopoverIfShown() override;
    void makePopoverTransient() override;
    void showPopover() override;
    void closePopover() override;
    void goHome() override;

    bool popoverShown = false;
    // When set, a break starts or resumes there, as the real item does.
    ExerciseCoordinating* exercises = nullptr;

private:
    Record& m_record;
    bool m_hasButton;
};

class RecordingNotifier final : public BreakNotifying {
public:
    explicit RecordingNotifier(Record& record);
    void attach() override;
    void detach() override;
    void post(double load) override;
    void withdraw() override;
    std::uint64_t generation() const override { return m_generation; }

private:
    Record& m_record;
    std::uint64_t m_generation = 0;
};

// Finishes only when the test says so, doing what the real window does.
class ScriptedOnboarding final : public OnboardingWindow {
public:
    explicit ScriptedOnboarding(Record& record);
    void show() override;
    // The user finished onboarding.
    void finish();

private:
    Record& m_record;
};

class RecordingSettings final : public SettingsPresenting {
public:
    explicit RecordingSettings(Record& record);
    bool hasWindow() const override { return window; }
    void closeWindow() override;
    void show(SettingsTab tab) override;

    bool window = false;
    std::vector<SettingsTab> shown;

private:
    Record& m_record;
};

class RecordingWidgets final : public WidgetCenter {
public:
    explicit RecordingWidgets(Record& record);
    void removeSnapshotFile() override;
    void reloadTimelines(const std::string& kind) override;

private:
    Record& m_record;
};

class RecordingRemoval final : public NotificationRemoval {
public:
    explicit RecordingRemoval(Record& record);
    void removeDelivered(const std::vector<std::string>& identifiers) override;
    void removePending(const std::vector<std::string>& identifiers) override;

private:
    Record& m_record;
};

// A notification centre whose pending list comes back at once, after a delay, or never.
class ScriptedPending final : public ravozozerir::PendingNotificationRetracting {
public:
    explicit ScriptedPending(Record& record);
    void removeAllPendingNotificationRequests() override;
    void getPendingNotificationRequests(PendingHandler handler) override;

    // nullopt: never answers.
    std::optional<double> answerAfter = 0.0;

private:
    Record& m_record;
    std::vector<platform::TimerToken> m_answers;
};

// The quiet-time monitor's start and stop, seen through its activation observer.
class RecordingWorkspace final : public platform::Workspace {
public:
    explicit RecordingWorkspace(Record& record);
    int currentProcessIdentifier() const override { return 4242; }
    std::optional<platform::RunningApplication> frontmostApplication() override { return std::nullopt; }
    platform::ObserverToken addActivationObserver(Handler handler) override;
    std::vector<platform::RunningApplication> runningApplications(const std::string&) override { return {}; }
    std::optional<std::vector<platform::WindowDescription>> onScreenWindows() override
    {
        return std::vector<platform::WindowDescription>{};
    }
    std::vector<platform::Screen> screens() override { return {}; }

private:
    Record& m_record;
};

// Usage events land in the record as "telemetry <name>".
class RecordingTelemetry final : public TelemetrySink {
public:
    explicit RecordingTelemetry(Record& record);
    void track(const std::string& name, const Properties& properties) override;

private:
    Record& m_record;
};

// A notification permission that answers "authorized" at once and records nothing.
class QuietNotificationProbe final : public ravozozerir::NotificationAuthorizationProbing {
public:
    void authorizationStatus(StatusReply reply) override;
    void requestAuthorization(unsigned options, GrantReply reply) override;
};

} // namespace nulva::test
