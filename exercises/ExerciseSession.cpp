/*
 * Runs a routine step by step, in phases driven by a repeating timer and by head samples. After
 * the countdown, beginStep decides how a step is measured: by the clock, where tick carries it
 * through its hold, or by samples, where centerOnRest finds a zero and judgeSample times the hold.
 * Both ways end in completeStep; after a wait tick calls advance, which goes on to the next step,
 * the next exercise or finishRoutine. Relief has to be applied before stopSession, which freezes
 * the time, reads the final load and records the run.
 */
#include "exercises/ExerciseSession.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "nudges/BreakScheduling.h"
#include "exercises/HapticFeedback.h"
#include "nudges/CueSpeaking.h"
#include "platform/foundation/StringFormat.h"
#include "posture/CalibrationStore.h"
#include "posture/HistoryStore.h"
#include "posture/MotionAuthorization.h"
#include "posture/MotionHub.h"
#include "posture/PostureEngine.h"
#include "posture/RoutineRecord.h"
#include "posture/TelemetrySink.h"

namespace nulva {

namespace {

// A hold of no length would divide by zero.
constexpr double holdFloor = 1e-6;
// Timer times are sums of tenths: a limit met within this counts as met.
constexpr double timeSlack = 1e-6;

// At least limit seconds, give or take rounding.
bool reached(double seconds, double limit)
{
    return seconds >= limit - timeSlack;
}

// More than limit seconds, beyond rounding.
bool beyond(double seconds, double limit)
{
    return seconds > limit + timeSlack;
}

// Hold progress within 0...1, full once the hold is reached.
double holdFraction(double held, double hold)
{
    // Returned outright because 4.9999995 of 5 seconds counts as held yet divides to just under 1,
    // and both callers complete a step only at a progress of 1.
    if (reached(held, hold))
        return 1;
    return std::clamp(held / std::max(hold, holdFloor), 0.0, 1.0);
}

// (yaw - reference) wrapped into -180...180.
double wrappedYaw(double yaw, double reference)
{
    // fmod keeps the sign and leaves less than a full circle, so one correction is enough: yaw
    // -170 against 170 gives -340, then 20.
    double w = std::fmod(yaw - reference, 360.0);
    if (w > 180)
        w -= 360;
    if (w < -180)
        w += 360;
    return w;
}

bool isFinite(const HeadAttitude& a)
{
    return std::isfinite(a.pitch) && std::isfinite(a.roll) && std::isfinite(a.yaw);
}

} // namespace

const char* toString(ExerciseSession::Phase phase)
{
    using Phase = ExerciseSession::Phase;
    switch (phase) {
    case Phase::countdown:
        return "countdown";
    case Phase::centering:
        return "centering";
    case Phase::moving:
        return "moving";
    case Phase::holding:
        return "holding";
    case Phase::done:
        return "done";
    case Phase::waitingForAirPods:
        return "waitingForAirPods";
    case Phase::paused:
        return "paused";
    case Phase::finished:
        return "finished";
    }
    return "centering";
}

// Without headphones at this moment the run begins by the clock. The start times set here are set
// again by startSession.
ExerciseSession::ExerciseSession(const Routine& routine, const ExerciseServices& services)
    : m_routine(routine)
    , m_services(services)
    , m_isTimedOnly(!services.hub.isConnected().value())
    , m_voice(services.settings, services.speech)
    , m_stepStarted(services.loop.uptime())
    , m_startedAt(services.loop.now())
    , m_startedUptime(services.loop.uptime())
    , m_log("studio.quorvale.Nulva", "exercise")
{
}

ExerciseSession::~ExerciseSession()
{
    m_lifetime.end();
}

// The field is set before the change is sent, so listeners read the new value. The change goes out
// for an equal value too, hence the comparisons before some calls.
template<class T>
void ExerciseSession::publish(platform::Published<T>& field, T value)
{
    field = std::move(value);
    m_changes.send(platform::Unit{});
}

double ExerciseSession::now() const
{
    return m_services.loop.uptime();
}

const Exercise& ExerciseSession::currentExercise() const
{
    const auto& exercises = m_routine.exercises;
    // Clamped at both ends, so an index out of range gives the nearest exercise. The list must not
    // be empty: size() - 1 would wrap.
    const std::size_t index = std::min<std::size_t>(std::size_t(std::max(m_exerciseIndex.value(), 0)),
        exercises.size() - 1);
    return exercises[index];
}

const ExerciseStep& ExerciseSession::currentStep() const
{
    const auto& steps = currentExercise().steps;
    const std::size_t index = std::min<std::size_t>(std::size_t(std::max(m_stepIndex.value(), 0)), steps.size() - 1);
    return steps[index];
}

// Running time without pauses. Started at 100, with 30 seconds of earlier pauses, paused at 180
// and asked at 200, it gives 200 - 100 - 30 - 20 = 50, and stays there until the resume.
double ExerciseSession::elapsed() const
{
    const double end = m_stoppedUptime.value_or(now());
    const double pausing = m_pausedAt ? end - *m_pausedAt : 0;
    return end - m_startedUptime - m_pausedTotal - pausing;
}

// ---- Start, pause, resume, skip, stop ----

void ExerciseSession::startSession()
{
    // A run is started once: a stopped session stays stopped.
    if (m_isActive || m_phase.value() == Phase::finished || m_stoppedUptime)
        return;
    m_isActive = true;
    m_startedAt = m_services.loop.now();
    m_startedUptime = now();

    MotionHub& hub = m_services.hub;
    // Only a permission already given leads to a hold on the hub; without it the run starts all
    // the same.
    if (hub.authorization().value() == MotionAuthorization::authorized) {
        m_hubHold = hub.hold();
    }
    m_services.engine.setExercising(true, false);

    hub.samples()
        .sink(m_lifetime.whileAlive([this](const MotionSample& sample) { handleSample(sample); }))
        .store(m_cancellables);
    // A change is seen one turn later, as the platform's connection events are.
    hub.isConnected()
        .publisher()
        .removeDuplicates()
        .dropFirst()
        .receiveOnMain()
        .sink(m_lifetime.whileAlive([this](bool connected) { handleConnection(connected); }))
        .store(m_cancellables);
    m_timer = m_services.loop.scheduleRepeating(tickInterval, m_lifetime.whileAlive([this] { tick(); }));

    if (m_services.telemetry) {
        m_services.telemetry->track("routine.start",
            {{"routine", m_routine.id}, {"timedOnly", TelemetrySink::Value(m_isTimedOnly.value())}});
    }
    // Read before any relief of this run, so that the record can set it against the load
    // afterwards.
    m_loadBefore = m_services.engine.load().value();
    beginCountdown();
}

void ExerciseSession::pause()
{
    const Phase phase = m_phase.value();
    if (!m_isActive || phase == Phase::paused || phase == Phase::finished)
        return;
    m_phaseBeforePause = phase;
    m_pausedAt = now();
    publish(m_phase, Phase::paused);
    m_services.speech.stop(SpeechBoundary::word);
    m_services.engine.setExercising(false, true);
}

void ExerciseSession::resume()
{
    // A run stopped while paused stays stopped.
    if (!m_isActive || m_phase.value() != Phase::paused || !m_pausedAt)
        return;
    m_pausedTotal += now() - *m_pausedAt;
    m_pausedAt.reset();
    m_services.engine.setExercising(true, true);
    // A step under way starts over with its cue and loses its partial hold; the countdown too runs
    // again in full.
    switch (m_phaseBeforePause) {
    case Phase::waitingForAirPods:
        if (m_services.hub.isConnected().value())
            beginStep(true);
        else
            publish(m_phase, Phase::waitingForAirPods);
        break;
    case Phase::done:
        // The wait after a step begins afresh; with the old time, a long pause would make the
        // first tick advance at once.
        m_doneAt = now();
        publish(m_phase, Phase::done);
        break;
    case Phase::countdown:
        beginCountdown();
        break;
    case Phase::centering:
    case Phase::moving:
    case Phase::holding:
    case Phase::paused:
    case Phase::finished:
        beginStep(true);
        break;
    }
}

// Ends the countdown early, or else leaves the whole exercise, not just its current step. From a
// pause, the paused time is booked first, as resume does, so that elapsed stays right.
void ExerciseSession::skip()
{
    if (!m_isActive || m_phase.value() == Phase::finished)
        return;
    switch (m_phase.value()) {
    case Phase::countdown:
        beginStep(true);
        return;
    case Phase::paused:
        m_pausedTotal += now() - m_pausedAt.value_or(now());
        m_pausedAt.reset();
        m_services.engine.setExercising(true, true);
        advance(true);
        return;
    default:
        advance(true);
        return;
    }
}

void ExerciseSession::stopSession([[maybe_unused]] bool completed)
{
    // A finished run and one ended early are recorded alike.
    if (!m_isActive)
        return;
    // Cleared first, so that anything called back from the lines below finds the run over, and a
    // second stop does nothing.
    m_isActive = false;
    // A pause still open is left open, so elapsed keeps it out of the recorded seconds.
    m_stoppedUptime = now();
    m_timer.cancel();
    m_cancellables.clear();
    m_hubHold.release();
    // Clears the progress also when a pause had already turned the exercising flag off.
    m_services.engine.setExercising(false, false);
    publish(m_loadAfter, checkedLoad(m_services.engine.load().value(), "after"));
    recordRun();
}

void ExerciseSession::recordRun()
{
    // A run without a single completed step leaves no record, and no run is recorded twice.
    if (m_didRecord || m_repsDone.value() <= 0)
        return;
    m_didRecord = true;
    RoutineRecord record;
    record.routineID = m_routine.id;
    record.startedAt = m_startedAt;
    record.seconds = std::int64_t(std::max(0.0, elapsed()));
    record.repsDone = m_repsDone.value();
    record.repsTotal = totalReps();
    record.exercises = m_exercisesFinished.value();
    record.loadBefore = checkedLoad(m_loadBefore, "before");
    record.loadAfter = m_loadAfter.value();
    m_services.history.recordRoutine(std::move(record));
    // Half the steps make a break. Doubling avoids the rounding of a division: 4 of 9 gives 8 and
    // falls short, while 9 / 2 would round down to 4 and let it pass.
    if (m_repsDone.value() * 2 >= totalReps())
        m_services.breaks.recordBreakTaken();
}

std::optional<double> ExerciseSession::checkedLoad(double load, const char* what) const
{
    if (std::isfinite(load))
        return load;
    m_log.error(std::string("load ") + what + " not a number, left out");
    return std::nullopt;
}

// ---- The tick ----

void ExerciseSession::tick()
{
    if (!m_isActive)
        return;
    const double t = now();
    const Phase phase = m_phase.value();
    if (phase == Phase::waitingForAirPods) {
        // The wait counts from the first tick that sees this phase, and a tick in another phase
        // clears it, so short losses do not add up.
        if (!m_waitingSince)
            m_waitingSince = t;
        if (reached(t - *m_waitingSince, waitForHeadphones)) {
            m_waitingSince.reset();
            // Set before beginStep, which reads it to choose the clock; otherwise the step would
            // go straight back to waiting.
            publish(m_isTimedOnly, true);
            log("AirPods gone, going on by the clock");
            beginStep(true);
        }
        return;
    }
    m_waitingSince.reset();

    switch (phase) {
    case Phase::paused:
    case Phase::finished:
    case Phase::waitingForAirPods:
        return;
    case Phase::done:
        if (m_doneAt && reached(t - *m_doneAt, advanceAfter))
            advance(false);
        return;
    case Phase::countdown: {
        // Whole seconds left, with slack so that 0.9999999 counts as a full second. If
        // countdownSeconds were 3, 1.2 seconds in would show 2, and at 3 seconds the first step
        // begins.
        const int n = int(countdownSeconds) - int(std::floor(t - m_countdownStarted.value_or(t) + timeSlack));
        if (n > 0) {
            if (n != m_countdownRemaining.value())
                publish(m_countdownRemaining, n);
        } else {
            beginStep(true);
        }
        return;
    }
    case Phase::centering:
    case Phase::moving:
    case Phase::holding:
        break;
    }

    // Samples carry a measured step forward; the tick only watches its time limits.
    if (!m_stepByClock) {
        checkStepTimeout();
        return;
    }
    const ExerciseStep& step = currentStep();
    // The clock cannot tell when the pose is reached, so a lead passes before the hold counts.
    // With a lead of 2 and a hold of 5 seconds, the step would complete 7 seconds after its start.
    const double lead = step.target.kind == StepTarget::Kind::timed ? timedLead : clockLead;
    const double d = t - m_stepStarted - lead;
    if (d <= timeSlack)
        return;
    if (phase == Phase::moving)
        publish(m_phase, Phase::holding);
    const double progress = holdFraction(d, step.hold);
    publish(m_holdProgress, progress);
    if (progress >= 1)
        completeStep();
}

void ExerciseSession::checkStepTimeout()
{
    const double e = now() - m_stepStarted;
    switch (m_phase.value()) {
    case Phase::moving:
        // m_stepStarted was set again when the zero was found, so the time spent centering does
        // not count towards this limit.
        if (beyond(e, movingTimeout)) {
            log("not reached, centering again");
            beginStep(true);
        }
        return;
    case Phase::centering:
        // Said once after each beginStep, which clears the flag; centering itself has no time
        // limit.
        if (!m_saidCenter && beyond(e, centerCueAfter)) {
            m_saidCenter = true;
            speak("cue.center");
        }
        return;
    default:
        // A hold never times out.
        return;
    }
}

// ---- Steps ----

void ExerciseSession::beginCountdown()
{
    m_countdownStarted = now();
    publish(m_phase, Phase::countdown);
    publish(m_countdownRemaining, int(countdownSeconds));
    speak("cue.getReady");
}

// Starts or restarts the current step. Whatever came from earlier samples is dropped, above all
// the zero, since a movement judged against an old rest position would be wrong. Without announce
// the cue is not spoken, as when headphones return in the middle of a step.
void ExerciseSession::beginStep(bool announce)
{
    m_holdStarted.reset();
    m_lastAtTarget.reset();
    m_stableSince.reset();
    m_doneAt.reset();
    m_lastSampleTime.reset();
    m_stepStarted = now();
    m_neutral.reset();
    m_rest.reset();
    m_saidCenter = false;
    publish(m_holdProgress, 0.0);
    publish(m_relative, HeadAttitude{});

    // The side taken stays in force for the exercise's later steps; starting or repeating its
    // first step leaves the choice open again.
    if (m_stepIndex.value() == 0)
        m_judge.firstSide.reset();

    const ExerciseStep& step = currentStep();
    double side = 1;
    // With a first side of -1, an opposite step shows +1 and other steps show -1.
    if (m_judge.firstSide)
        side = step.target.isSidedOpposite() ? -*m_judge.firstSide : *m_judge.firstSide;
    else if (step.target.isSidedOpposite())
        side = -1; // the judge's default: opposite of a +1 reference
    if (side != m_side.value())
        publish(m_side, side);

    // A timed step goes by the clock even with headphones connected, so it never waits for them.
    m_stepByClock = m_isTimedOnly.value() || step.target.kind == StepTarget::Kind::timed;
    Phase phase = Phase::centering;
    if (m_stepByClock)
        phase = Phase::moving;
    else if (!m_services.hub.isConnected().value())
        phase = Phase::waitingForAirPods;
    publish(m_phase, phase);

    log("begin target=" + step.target.description() + " timedOnly=" + (m_isTimedOnly.value() ? "true" : "false"));

    if (announce) {
        // During centering the cue is held back until centerOnRest has its zero; spoken now, it
        // would set the head moving when it has to be still.
        m_pendingCue = phase != Phase::moving;
        if (phase == Phase::moving)
            speak(step.cueKey);
    } else {
        m_pendingCue = false;
    }
}

// Reached from tick or judgeSample. Publishing done shuts out both, so a step is counted once, and
// m_doneAt starts the wait after which tick advances.
void ExerciseSession::completeStep()
{
    log(platform::strprintf("done after %.1fs", m_pausedAt.value_or(now()) - m_stepStarted));
    const int total = totalReps();
    publish(m_repsDone, std::min(m_repsDone.value() + 1, total));
    m_stepsDoneInExercise += 1;
    m_services.engine.setExerciseProgress(double(m_repsDone.value()) / double(std::max(total, 1)));
    m_doneAt = now();
    publish(m_phase, Phase::done);
    publish(m_holdProgress, 1.0);
    m_services.haptics.performLevelChange();
    speak("cue.good");
}

// Goes to the next step only when not skipping; a skip, or the last step, closes the exercise.
// Skipped steps are not added to m_repsDone.
void ExerciseSession::advance(bool skipping)
{
    const int steps = int(currentExercise().steps.size());
    if (!skipping && m_stepIndex.value() + 1 < steps) {
        publish(m_stepIndex, m_stepIndex.value() + 1);
        beginStep(true);
        return;
    }
    // Has to come before the index moves, because the relief is worked out for currentExercise().
    applyExerciseRelief();
    if (m_exerciseIndex.value() + 1 >= int(m_routine.exercises.size())) {
        finishRoutine();
        return;
    }
    // Between these two calls listeners can meet the new exercise with the old step index, which
    // currentStep clamps into range.
    publish(m_exerciseIndex, m_exerciseIndex.value() + 1);
    publish(m_stepIndex, 0);
    beginStep(true);
}

void ExerciseSession::applyExerciseRelief()
{
    // Taking the count and zeroing it together means a second call gives no further relief, for
    // instance when a run is ended just after an exercise was closed.
    const int c = std::exchange(m_stepsDoneInExercise, 0);
    if (c < 1)
        return;
    const int n = std::max(int(currentExercise().steps.size()), 1);
    // Three of four steps give 0.75 of the relief; only a complete set also counts the exercise as
    // finished.
    const double fraction = std::clamp(double(std::min(c, n)) / double(n), 0.0, 1.0);
    PostureEngine& engine = m_services.engine;
    engine.neck().applyRelief(fraction, currentExercise().id);
    engine.publishLoad(true);
    engine.saveNeckLoad();
    if (c >= n)
        publish(m_exercisesFinished, m_exercisesFinished.value() + 1);
}

void ExerciseSession::finishRoutine()
{
    // Published before the stop, so that listeners told of the final load already see a finished
    // run.
    publish(m_phase, Phase::finished);
    speak("cue.finished");
    if (m_services.telemetry)
        m_services.telemetry->track("routine.finish", {{"routine", m_routine.id}});
    stopSession(true);
}

// ---- Samples ----

void ExerciseSession::handleSample(const MotionSample& sample)
{
    if (!m_isActive || m_stepByClock)
        return;
    const Phase phase = m_phase.value();
    if (phase != Phase::centering && phase != Phase::moving && phase != Phase::holding)
        return;
    const double t = sample.uptime;
    // Never at target, never a rest or a zero.
    if (!isFinite(sample.attitude) || !std::isfinite(t) || (m_lastSampleTime && t < *m_lastSampleTime))
        return;
    // Kept so that samples arriving out of order can be dropped; beginStep clears it.
    m_lastSampleTime = t;

    if (phase == Phase::centering) {
        centerOnRest(sample.attitude, t);
        return;
    }
    if (!m_neutral)
        return;
    const HeadAttitude& a = sample.attitude;
    // Pitch and roll are plain differences, but yaw can cross from 180 to -180 between the zero
    // and now, so it is wrapped.
    publish(m_relative, HeadAttitude{a.pitch - m_neutral->pitch, a.roll - m_neutral->roll,
                            wrappedYaw(a.yaw, m_neutral->yaw)});
    chooseSide();
    judgeSample(t);
}

void ExerciseSession::centerOnRest(const HeadAttitude& a, double t)
{
    // Compared with the first sample of the still spell, not with the previous one. A slow drift,
    // small from sample to sample, therefore still leaves the band and starts a new spell.
    const bool still = m_rest && std::fabs(a.pitch - m_rest->pitch) < stillBand
        && std::fabs(a.roll - m_rest->roll) < stillBand && std::fabs(wrappedYaw(a.yaw, m_rest->yaw)) < stillBand;
    if (!still) {
        m_rest = a;
        m_stableSince = t;
        return;
    }
    // Returning here, as further down, keeps the spell, so a later sample can still settle the
    // zero.
    if (!m_stableSince || !beyond(t - *m_stableSince, stillFor))
        return;

    const HeadAttitude rest = *m_rest;
    const std::optional<HeadAttitude>& baseline = m_services.calibration.baseline().value();
    const double e = m_pausedAt.value_or(now()) - m_stepStarted;
    double zero = rest.pitch;
    // Only the pitch can come from the calibrated baseline; roll and yaw always use the present
    // rest position. Without a usable baseline the rest pitch is taken at once.
    if (baseline && std::isfinite(baseline->pitch)) {
        const double b = baseline->pitch;
        if (std::fabs(rest.pitch - b) <= baselineCloseness) {
            zero = b;
        } else {
            // The rest pitch is far from the baseline, so the user first gets some time to come
            // back to it.
            if (!reached(e, firstCenteringWait))
                return;
            switch (currentStep().target.kind) {
            case StepTarget::Kind::tilt:
            case StepTarget::Kind::turn:
            case StepTarget::Kind::timed:
                break;
            // A head already lowered would have to go lower still if its rest were the zero. With
            // a baseline of -5 and a rest of -20, the step waits longer and then takes -5, so 15
            // degrees down already count. A rest above the baseline is used as it is.
            case StepTarget::Kind::down:
            case StepTarget::Kind::diagonal:
                if (rest.pitch < b) {
                    if (!reached(e, longCenteringWait))
                        return;
                    zero = b;
                }
                break;
            // The mirror case: a head already raised past the baseline gets the longer wait, then
            // the baseline as zero.
            case StepTarget::Kind::up:
                if (rest.pitch > b) {
                    if (!reached(e, longCenteringWait))
                        return;
                    zero = b;
                }
                break;
            // The longer wait applies whichever way the head is off, and the rest pitch is then
            // kept as zero.
            case StepTarget::Kind::level:
                if (!reached(e, longCenteringWait))
                    return;
                break;
            }
        }
    }

    m_neutral = HeadAttitude{zero, rest.roll, rest.yaw};
    publish(m_relative, HeadAttitude{});
    publish(m_phase, Phase::moving);
    // Set again so that the limit on moving runs from here.
    m_stepStarted = now();
    log(platform::strprintf("centered rest=%.1f zero=%.1f", rest.pitch, zero));
    if (m_pendingCue) {
        m_pendingCue = false;
        speak(currentStep().cueKey);
    }
}

// Shows the side the user is heading for before the target is reached. It stops once the judge has
// a first side, which judgeSample then publishes if it differs.
void ExerciseSession::chooseSide()
{
    const StepTarget& target = currentStep().target;
    if (m_judge.firstSide || !target.isSidedEither())
        return;
    const double value = target.kind == StepTarget::Kind::tilt ? m_relative.value().roll : m_relative.value().yaw;
    // Small sways choose nothing, and written as a negation the test turns away a NaN as well.
    if (!(std::fabs(value) > sideChoice))
        return;
    const double side = value >= 0 ? 1.0 : -1.0;
    if (side != m_side.value())
        publish(m_side, side);
}

void ExerciseSession::judgeSample(double t)
{
    const ExerciseStep& step = currentStep();
    const HeadAttitude& r = m_relative.value();
    const bool at = m_judge.judge(step.target, r.pitch, r.roll, r.yaw);
    if (m_judge.firstSide && step.target.isSidedEither() && *m_judge.firstSide != m_side.value())
        publish(m_side, *m_judge.firstSide);

    if (at) {
        // Remembered for the grace period: a short slip off the target leaves m_holdStarted alone,
        // so the hold goes on counting through it.
        m_lastAtTarget = t;
        if (!m_holdStarted) {
            m_holdStarted = t;
            publish(m_phase, Phase::holding);
            log(platform::strprintf("reached side=%.1f", m_judge.firstSide.value_or(0.0)));
            speak("cue.hold");
        }
    } else if (m_holdStarted && m_lastAtTarget && beyond(t - *m_lastAtTarget, offTargetGrace)) {
        // Off target for longer than the grace, the hold is lost whole and the next one starts
        // from zero.
        m_holdStarted.reset();
        publish(m_holdProgress, 0.0);
        publish(m_phase, Phase::moving);
    }

    if (!m_holdStarted)
        return;
    // Both times come from samples, so a late delivery does not lengthen the hold.
    const double progress = holdFraction(t - *m_holdStarted, step.hold);
    publish(m_holdProgress, progress);
    if (progress >= 1)
        completeStep();
}

// ---- Connection ----

void ExerciseSession::handleConnection(bool connected)
{
    if (!m_isActive)
        return;
    const Phase phase = m_phase.value();
    if (connected && m_isTimedOnly.value()) {
        // Cleared before beginStep, which would otherwise choose the clock again. During
        // countdown, done or a pause nothing restarts here; the next step to begin is measured.
        publish(m_isTimedOnly, false);
        // A step under way by the clock begins again, measured, so that what the player shows
        // and what is judged agree; a hold by the clock is lost with it. A timed step needs no
        // headphones and goes on.
        if ((phase == Phase::moving || phase == Phase::holding)
            && currentStep().target.kind != StepTarget::Kind::timed)
            beginStep(false);
        return;
    }
    if (m_isTimedOnly.value())
        return;
    switch (phase) {
    case Phase::centering:
    case Phase::moving:
    case Phase::holding:
        // A step going by the clock is left alone. A measured one loses its hold, and tick starts
        // the wait for the headphones.
        if (!connected && !m_stepByClock) {
            publish(m_phase, Phase::waitingForAirPods);
            publish(m_holdProgress, 0.0);
        }
        return;
    case Phase::waitingForAirPods:
        // The step begins again from centering, because the zero from before the loss may no
        // longer fit.
        if (connected)
            beginStep(false);
        return;
    // Only a loss has to be noted, since resume checks the connection itself and begins the step
    // if the headphones are back.
    case Phase::paused:
        // A timed step and the countdown need no headphones: their resume stays as it was.
        if (!connected && m_phaseBeforePause != Phase::done && m_phaseBeforePause != Phase::countdown
            && currentStep().target.kind != StepTarget::Kind::timed)
            m_phaseBeforePause = Phase::waitingForAirPods;
        return;
    // Countdown and done need no change: the next beginStep looks at the connection for itself.
    default:
        return;
    }
}

// ---- Speech and log ----

void ExerciseSession::speak(const std::string& key)
{
    m_voice.speak(key);
}

void ExerciseSession::log(const std::string& message) const
{
    // Each line starts with the exercise id and the step index counted from 0, so the first step
    // reads id#0.
    m_log.info(currentExercise().id + "#" + std::to_string(m_stepIndex.value()) + " " + message);
}

} // namespace nulva
