/*
 * Gives the fakes their bodies: a call appends a short text to one shared Record, so a test can
 * compare a whole sequence that crosses several subsystems. The veil and the sound write their
 * entry first and then forward to a real object; the other fakes keep little more than a flag, a
 * counter or a callback. Except for the notification probe, the fakes hold the Record by
 * reference, so the list must outlive them and the closures they hand out. Entry texts are
 * compared literally, so changing one means changing the tests that expect it.
 */
#include "AppFakes.h"

#include "app/OnboardingGate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/nudges/VeilFakes.h"

namespace nulva::test {

namespace {

// The comma goes in only once the text has something in it, so {"a", "b"} gives "a,b" and an empty
// list gives an empty text.
std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

} // namespace

// Installs itself and keeps the sink it replaced. The entries list is declared before m_previous,
// so it already exists when the first line can arrive.
RecordingLogSink::RecordingLogSink(Record& record)
    : m_record(record)
    , m_previous(platform::log::setSink(this))
{
}

RecordingLogSink::~RecordingLogSink()
{
    // Puts the earlier sink back, so sinks that overlap have to be destroyed in the reverse order
    // of their making.
    platform::log::setSink(m_previous);
}

void RecordingLogSink::write(const platform::LogEntry& entry)
{
    // The full entry is kept whatever its category; only the lines picked below also reach the
    // record.
    entries.push_back(entry);
    // The shell's own lines, and the engine's start and stop among the posture core's.
    if (entry.category == "app" || entry.message == "engine started" || entry.message == "engine stopped")
        m_record.push_back("log: " + entry.message);
}

RecordingNudge::RecordingNudge(Record& record, std::string name)
    : m_record(record)
    , m_name(std::move(name))
{
}

void RecordingNudge::start()
{
    // Recorded before the callback runs, so whatever onStart adds comes after the ".start" entry.
    m_record.push_back(m_name + ".start");
    if (onStart)
        onStart();
}

void RecordingNudge::stop()
{
    m_record.push_back(m_name + ".stop");
}

RecordingVeil::RecordingVeil(Record& record, PostureEngine& engine, PostureSettings& settings,
                             MeetingMonitor& meeting)
    : m_record(record)
{
    // Held as its own type until the screen list is filled, then moved into the ports.
    auto screens = std::make_shared<platform::FakeScreenPort>();
    screens->list = {screenAt(0)};
    ScreenVeilController::Ports ports;
    ports.screens = std::move(screens);
    ports.windows = std::make_shared<RecordingVeilWindows>();
    // The controller is built here, but it is started only by start(), so construction leaves no
    // entry of this class.
    m_controller = std::make_unique<ScreenVeilController>(engine, settings, meeting, std::move(ports));
}

void RecordingVeil::start()
{
    // The entry comes before the forwarded call, so anything the controller causes to be recorded
    // follows "veil.start". Stop and preview keep the same order.
    m_record.push_back("veil.start");
    m_controller->start();
}

void RecordingVeil::stop()
{
    m_record.push_back("veil.stop");
    m_controller->stop();
}

void RecordingVeil::preview()
{
    m_record.push_back("veil.preview");
    m_controller->preview();
}

RecordingSound::RecordingSound(Record& record, std::unique_ptr<SlouchSound> sound)
    : m_record(record)
    , m_sound(std::move(sound))
{
}

void RecordingSound::start()
{
    // Written before the real sound starts, as in the veil, so that entries caused by the call
    // come after it.
    m_record.push_back("sound.start");
    m_sound->start();
}

void RecordingSound::stop()
{
    m_record.push_back("sound.stop");
    m_sound->stop();
}

void RecordingSound::play()
{
    m_record.push_back("sound.play");
    m_sound->play();
}

RecordingBreaks::RecordingBreaks(Record& record)
    : m_record(record)
{
}

void RecordingBreaks::start()
{
    m_record.push_back("breaks.start");
}

void RecordingBreaks::cancelSubscriptions()
{
    m_record.push_back("breaks.cancelSubscriptions");
}

// Records each call, but tells the callbacks only about a change. From the initial false,
// setDue(true) twice gives two entries and one onDueChange(true); setDue(false) then gives
// onDueChange(false) followed by onWithdraw.
void RecordingBreaks::setDue(bool due)
{
    m_record.push_back(due ? "breaks.setDue(true)" : "breaks.setDue(false)");
    if (due == m_due.value())
        return;
    // Stored before the callbacks run, so one that reads isDue() sees the new value, and one that
    // calls setDue with the same value stops at the check above.
    m_due = due;
    if (onDueChange)
        onDueChange(due);
    // Withdrawal belongs only to the step from due to not due, and it comes after the change has
    // been announced.
    if (!due && onWithdraw)
        onWithdraw();
}

void RecordingBreaks::snoozeBreak()
{
    m_record.push_back("breaks.snoozeBreak");
}

void RecordingBreaks::recordBreakTaken()
{
    m_record.push_back("breaks.recordBreakTaken");
}

RecordingExercises::RecordingExercises(Record& record)
    : m_record(record)
{
}

void RecordingExercises::close()
{
    m_record.push_back("exercises.close");
}

void RecordingExercises::start()
{
    m_record.push_back("exercises.start");
}

void RecordingExercises::resumeSession()
{
    m_record.push_back("exercises.resume");
}

void RecordingExercises::pauseForPopoverClose()
{
    m_record.push_back("exercises.pause");
}

RecordingStatusItem::RecordingStatusItem(Record& record, bool hasButton)
    : m_record(record)
    , m_hasButton(hasButton)
{
}

void RecordingStatusItem::stop()
{
    m_record.push_back("statusItem.stop");
}

// Without a coordinator only the entry is written. With one, the session is checked after start(),
// so a session that start() has just made is resumed as well as one that was there before.
void RecordingStatusItem::startBreak()
{
    m_record.push_back("statusItem.startBreak");
    if (!exercises)
        return;
    exercises->start();
    if (exercises->hasSession())
        exercises->resumeSession();
}

void RecordingStatusItem::showWeekly()
{
    m_record.push_back("statusItem.showWeekly");
}

void RecordingStatusItem::setExerciseDue(bool due)
{
    m_record.push_back(due ? "statusItem.due(true)" : "statusItem.due(false)");
}

void RecordingStatusItem::refreshIcon()
{
    m_record.push_back("statusItem.refreshIcon");
}

// Runs the continuation within the call, right after the entry, so a test needs no run loop turn
// for it. An empty function is skipped because calling one throws.
void RecordingStatusItem::runAroundPopover(std::function<void()> continuation)
{
    m_record.push_back("statusItem.runAroundPopover");
    if (continuation)
        continuation();
}

// Leaves popoverShown as it is; only showPopover and closePopover change the flag, and a test may
// set it directly.
void RecordingStatusItem::showPopoverHeldOpen()
{
    m_record.push_back("statusItem.showHeldOpen");
}

void RecordingStatusItem::reshowPopoverIfShown()
{
    m_record.push_back("statusItem.reshow");
}

void RecordingStatusItem::makePopoverTransient()
{
    m_record.push_back("statusItem.makeTransient");
}

void RecordingStatusItem::showPopover()
{
    m_record.push_back("statusItem.showPopover");
    popoverShown = true;
}

// Closing a popover that is not shown leaves no entry, so show, close, close records one close.
// showPopover, in contrast, records each call.
void RecordingStatusItem::closePopover()
{
    if (!popoverShown)
        return;
    m_record.push_back("statusItem.closePopover");
    popoverShown = false;
}

void RecordingStatusItem::goHome()
{
    m_record.push_back("statusItem.goHome");
}

RecordingNotifier::RecordingNotifier(Record& record)
    : m_record(record)
{
}

void RecordingNotifier::attach()
{
    m_record.push_back("notifier.attach");
}

// Detaching and withdrawing both raise the generation, while attach and post leave it. A number
// read before either call therefore no longer matches afterwards.
void RecordingNotifier::detach()
{
    ++m_generation;
    m_record.push_back("notifier.detach");
}

// The load is ignored, so the record shows that a post happened but not with what value.
void RecordingNotifier::post(double)
{
    m_record.push_back("notifier.post");
}

void RecordingNotifier::withdraw()
{
    ++m_generation;
    m_record.push_back("notifier.withdraw");
}

ScriptedOnboarding::ScriptedOnboarding(Record& record)
    : m_record(record)
{
}

void ScriptedOnboarding::show()
{
    m_record.push_back("onboarding.show");
}

// Plays the end of onboarding in a fixed order: completion is stored, the notification is posted,
// then the window is dismissed and closed.
void ScriptedOnboarding::finish()
{
    // Stored before the notification, so an observer that reads the key already finds it true.
    platform::UserDefaults::standard().set(onboardingCompletedKey, true);
    platform::NotificationCenter::defaultCenter().post(onboardingCompletedNotification);
    // From here on the function works on local copies and the record itself, so the window may be
    // destroyed while dismiss or close runs.
    auto close = onClose;
    auto dismiss = beforeDismiss;
    Record& record = m_record;
    // Captures the record and a copy of the close callback but not this object, so it can still
    // run after the window is gone, as long as the record lives.
    Continuation closeWindow = [&record, close] {
        record.push_back("onboarding.closed");
        if (close)
            close();
    };
    record.push_back("onboarding.beforeDismiss");
    // With a dismiss handler, that handler decides when the window closes, and "onboarding.closed"
    // appears only once it runs the continuation. Without one the window closes at once.
    if (dismiss)
        dismiss(closeWindow);
    else
        closeWindow();
}

RecordingSettings::RecordingSettings(Record& record)
    : m_record(record)
{
}

// Recorded even when no window is open; the flag is simply false afterwards.
void RecordingSettings::closeWindow()
{
    m_record.push_back("settings.close");
    window = false;
}

void RecordingSettings::show(SettingsTab tab)
{
    // Goes to its own list and not to the record, so opening settings does not show up in sequence
    // checks.
    shown.push_back(tab);
}

RecordingWidgets::RecordingWidgets(Record& record)
    : m_record(record)
{
}

void RecordingWidgets::removeSnapshotFile()
{
    m_record.push_back("widget.removeSnapshotFile");
}

void RecordingWidgets::reloadTimelines(const std::string& kind)
{
    m_record.push_back("widget.reload " + kind);
}

RecordingRemoval::RecordingRemoval(Record& record)
    : m_record(record)
{
}

void RecordingRemoval::removeDelivered(const std::vector<std::string>& identifiers)
{
    m_record.push_back("notifications.removeDelivered " + joined(identifiers));
}

void RecordingRemoval::removePending(const std::vector<std::string>& identifiers)
{
    m_record.push_back("notifications.removePending " + joined(identifiers));
}

ScriptedPending::ScriptedPending(Record& record)
    : m_record(record)
{
}

void ScriptedPending::removeAllPendingNotificationRequests()
{
    m_record.push_back("pending.removeAll");
}

// An empty answerAfter drops the handler, so the caller waits for good. Otherwise the answer is an
// empty list sent through the main run loop, even with the default delay of 0.0.
void ScriptedPending::getPendingNotificationRequests(PendingHandler handler)
{
    if (!answerAfter)
        return;
    // The closure uses this object, so the token is kept in a member beside it. "pending.answered"
    // is written when the answer arrives, not when the question is asked.
    m_answers.push_back(platform::RunLoop::main().postAfter(*answerAfter, [this, handler] {
        m_record.push_back("pending.answered");
        handler({});
    }));
}

RecordingWorkspace::RecordingWorkspace(Record& record)
    : m_record(record)
{
}

// The handler is dropped, so activations are never reported. Only the registration and the token's
// closure leave entries.
platform::ObserverToken RecordingWorkspace::addActivationObserver(Handler)
{
    m_record.push_back("meeting.start");
    // The closure takes a pointer to the record and not to this workspace, so the token may
    // outlive the workspace but not the record.
    Record* record = &m_record;
    return platform::ObserverToken([record] { record->push_back("meeting.stop"); });
}

RecordingTelemetry::RecordingTelemetry(Record& record)
    : m_record(record)
{
}

// Only the name is recorded; the properties are ignored.
void RecordingTelemetry::track(const std::string& name, const Properties&)
{
    m_record.push_back("telemetry " + name);
}

// Replies before returning, so a caller must be ready for its callback to run inside the call.
void QuietNotificationProbe::authorizationStatus(StatusReply reply)
{
    reply(platform::NotificationAuthorizationStatus::authorized);
}

void QuietNotificationProbe::requestAuthorization(unsigned, GrantReply reply)
{
    reply(true);
}

} // namespace nulva::test
