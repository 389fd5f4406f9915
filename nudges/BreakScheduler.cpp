/*
 * Turns changes of load, state and level into due episodes, each with a beginning, up to two
 * notifications and an end. start() subscribes to the inputs, which lead to evaluateBreak(); it
 * reads the current values and calls setDue() or notifyBreak(). m_isDue changes only in setDue(),
 * which also resets the episode's count and notification time. The last break and the snooze are
 * written to the user defaults as well, so both waits survive a restart.
 */
#include "nudges/BreakScheduler.h"

#include <cmath>
#include <tuple>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/UserDefaults.h"
#include "posture/MeetingMonitor.h"
#include "posture/PostureEngine.h"
#include "posture/PostureSettings.h"
#include "posture/TelemetrySink.h"

namespace nulva {

namespace {

class PostureEngineSource final : public BreakScheduler::Engine {
public:
    explicit PostureEngineSource(PostureEngine& engine)
        : m_engine(engine)
    {
    }
    const platform::Published<PostureState>& state() const override { return m_engine.state(); }
    const platform::Published<double>& load() const override { return m_engine.load(); }
    void restartWorkingTime() override
    {
        m_engine.setWorkingSeconds(0);
        m_engine.clearRecentEpisodes();
        m_engine.saveWorkingSeconds();
    }

private:
    PostureEngine& m_engine;
};

platform::Date now()
{
    return platform::RunLoop::main().now();
}

} // namespace

// The gap between the two values keeps a load hovering at the threshold from switching the break
// on and off: at normal, 0.70 makes it due, 0.55 leaves it due and 0.49 ends it.
BreakScheduler::Levels BreakScheduler::levels(BreakLevel level)
{
    // threshold - 0.2 computed in doubles is 0.35000000000000003 at early, which would end an
    // episode at exactly 0.35; the end values are the table's.
    switch (level) {
    case BreakLevel::early:
        return {0.55, 0.35};
    case BreakLevel::late:
        return {0.85, 0.65};
    case BreakLevel::normal:
        break;
    }
    return {0.70, 0.50};
}

std::unique_ptr<BreakScheduler::Engine> BreakScheduler::engineOf(PostureEngine& engine)
{
    return std::make_unique<PostureEngineSource>(engine);
}

BreakScheduler::BreakScheduler(std::unique_ptr<Engine> engine, PostureSettings& settings, MeetingMonitor& meeting,
                               TelemetrySink* telemetry)
    : m_engine(std::move(engine))
    , m_settings(settings)
    , m_meeting(meeting)
    , m_telemetry(telemetry)
    , m_log("studio.quorvale.Nulva", "exercise")
{
    const platform::UserDefaults& defaults = m_settings.defaults();
    // Whatever its value: a clock set back keeps the last break ahead until it passes.
    m_lastBreakAt = defaults.date(lastRoutineAtKey);
    // A snooze already over is dropped; its key stays until the next one.
    if (const auto snoozed = defaults.date(snoozedUntilKey); snoozed && *snoozed > now())
        m_snoozedUntil = snoozed;
}

BreakScheduler::~BreakScheduler()
{
    m_lifetime.end();
}

void BreakScheduler::start()
{
    if (isStarted())
        return;
    // The values in the tuple are ignored; they only trigger an evaluation, held to one per 2 s.
    platform::combineLatest(m_engine->load().publisher(), m_engine->state().publisher(),
                            m_settings.breakLevel.publisher())
        .throttle(throttleInterval, true)
        .sink(m_lifetime.whileAlive(
            [this](const std::tuple<double, PostureState, BreakLevel>&) { evaluateBreak(now()); }))
        .store(m_cancellables);

    // The first value is the current setting, not a change, so it is dropped. Switching on queues
    // an evaluation only for an episode without a notification; one already notified waits for its
    // reminder.
    m_settings.breakNotifications.publisher()
        .dropFirst()
        .sink(m_lifetime.whileAlive([this](const bool& wanted) {
            if (!wanted) {
                // Posted notifications go; the episode and its count stay.
                if (onWithdraw)
                    onWithdraw();
                return;
            }
            if (m_isDue.value() && !m_lastNotifiedAt)
                queueEvaluation();
        }))
        .store(m_cancellables);

    // A break that became due in quiet time is notified once the quiet ends. Going from one reason
    // to another is no change here, as just the presence of a reason is compared.
    m_meeting.reason.publisher()
        .map([](const std::optional<MeetingMonitor::Reason>& reason) { return reason.has_value(); })
        .removeDuplicates()
        .dropFirst()
        .sink(m_lifetime.whileAlive([this](const bool& quiet) {
            if (!quiet && m_isDue.value() && !m_lastNotifiedAt)
                queueEvaluation();
        }))
        .store(m_cancellables);
}

void BreakScheduler::cancelSubscriptions()
{
    // start() can subscribe again after this, since isStarted() looks at this list. An evaluation
    // already queued still runs.
    m_cancellables.clear();
}

void BreakScheduler::queueEvaluation()
{
    platform::RunLoop::main().post(m_lifetime.whileAlive([this] { evaluateBreak(now()); }));
}

double BreakScheduler::currentLoad() const
{
    // NaN compares false with every number, so a due break would never end on it; as 0 it falls
    // below the end value.
    const double load = m_engine->load().value();
    return std::isnan(load) ? 0.0 : load;
}

void BreakScheduler::evaluateBreak(platform::Date at)
{
    const PostureState state = m_engine->state().value();
    // Exercising, pausing or a break in progress ends the episode; the other untracked states
    // leave the due flag as it is.
    switch (state) {
    case PostureState::exercising:
    case PostureState::paused:
        setDue(false);
        return;
    default:
        break;
    }
    if (breakInProgress && breakInProgress()) {
        setDue(false);
        return;
    }
    if (!isTracking(state))
        return;

    const Levels level = levels(m_settings.breakLevel.value());
    const double load = currentLoad();
    if (m_isDue.value()) {
        if (load < level.end) {
            setDue(false);
            return;
        }
        // Due but not yet notified means that notifyBreak() was held back, by quiet time or the
        // setting for instance, so each evaluation tries again.
        if (!m_lastNotifiedAt) {
            notifyBreak(at);
            return;
        }
        if (m_notificationsSent >= maximumNotifications)
            return;
        // Notified at 0 s, the reminder can go from 1200 s on; the count is then 2 and the check
        // above stops a third.
        if (at - *m_lastNotifiedAt >= reminderGap)
            notifyBreak(at);
        return;
    }
    // Both waits hold back only the start of an episode. A last break 300 s in the future gives
    // -300, which is below 1200 and so waits too.
    if (m_lastBreakAt && at - *m_lastBreakAt < minimumGap)
        return;
    if (m_snoozedUntil && at < *m_snoozedUntil)
        return;
    if (load >= level.threshold)
        setDue(true);
}

void BreakScheduler::setDue(bool due)
{
    // Unchanged values stop here, so repeated calls send no second callback and do not restart the
    // count.
    if (due == m_isDue.value())
        return;
    m_isDue = due;
    if (onDueChange)
        onDueChange(due);
    m_log.info(platform::strprintf("break due=%s load=%f", due ? "true" : "false", m_engine->load().value()));
    if (due) {
        track("suggestion.shown");
        m_notificationsSent = 0;
        notifyBreak(now());
        return;
    }
    m_lastNotifiedAt.reset();
    if (onWithdraw)
        onWithdraw();
}

// On a first notification an early return leaves m_lastNotifiedAt empty, which is how later
// evaluations know that it is still owed. The count is of requests: the notifier may yet drop one
// for want of permission.
void BreakScheduler::notifyBreak(platform::Date at)
{
    if (!m_settings.breakNotifications.value())
        return;
    if (m_meeting.reason.value())
        return;
    const PostureState state = m_engine->state().value();
    if (state != PostureState::paused && state != PostureState::exercising && !isTracking(state))
        return;
    ++m_notificationsSent;
    m_lastNotifiedAt = at;
    if (onNotify)
        onNotify(m_engine->load().value());
}

void BreakScheduler::snoozeBreak()
{
    assign(m_snoozedUntil, snoozedUntilKey, now() + snoozeLength);
    setDue(false);
    track("suggestion.later");
}

void BreakScheduler::recordBreakTaken()
{
    // The break's time is set first, so that an evaluation following the reset already finds the
    // 1200 s gap.
    assign(m_lastBreakAt, lastRoutineAtKey, now());
    m_engine->restartWorkingTime();
    setDue(false);
}

void BreakScheduler::assign(std::optional<platform::Date>& field, const char* key, std::optional<platform::Date> date)
{
    field = date;
    if (date)
        m_settings.defaults().set(key, *date);
    else
        m_settings.defaults().remove(key);
}

void BreakScheduler::track(const char* event)
{
    if (m_telemetry)
        m_telemetry->track(event, {});
}

} // namespace nulva
