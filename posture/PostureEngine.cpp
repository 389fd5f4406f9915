/*
 * Combines head motion, presence, pause, calibration, permission and settings into one published
 * posture state. Samples reach handleSample, which publishes the drop and, while detection is
 * active, feeds the detector. Changes in presence, permission, pause or settings lead to
 * reevaluate, which settles absence, the motion hold and the process activity in that order before
 * updateState derives the state. Publishing can run a subscriber that stops the engine, which is
 * why m_isRunning is tested again after steps that publish.
 */
#include "posture/PostureEngine.h"

#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "posture/CalibrationStore.h"
#include "posture/HeadphoneRoute.h"
#include "posture/HistoryStore.h"
#include "posture/MotionHub.h"
#include "posture/PauseController.h"
#include "posture/PostureSettings.h"
#include "posture/PresenceMonitor.h"
#include "posture/ProcessActivity.h"

namespace nulva {

namespace {

constexpr double dropPublishStep = 0.1;      // degrees
constexpr double dropPublishInterval = 0.05; // seconds of sample time
// Seconds that a held stream on a Bluetooth output may stay without a sample before the headphones
// are reported as unsupported.
constexpr double unsupportedAfter = 6.0;
// Seconds of absence from which the working time and the recent episodes start over.
constexpr double breakLength = 600;
constexpr const char* activityReason = "Watching head posture";

platform::Date now()
{
    return platform::RunLoop::main().now();
}

} // namespace

PostureEngine::PostureEngine(MotionHub& hub, PostureSettings& settings, CalibrationStore& calibration,
                             PresenceMonitor& presence, PauseController& pause, HistoryStore& history,
                             HeadphoneRoute& route)
    : m_hub(hub)
    , m_settings(settings)
    , m_calibration(calibration)
    , m_presence(presence)
    , m_pause(pause)
    , m_history(history)
    , m_route(route)
    , m_learning(hub, calibration)
    , m_log("studio.quorvale.Nulva", "posture")
{
}

PostureEngine::~PostureEngine()
{
    // Gives back the motion hold and the wake handler, and keeps the counters.
    stop();
    // Wrapped callbacks, such as the update posted by handleBaseline, must not reach a destroyed
    // engine.
    m_lifetime.end();
}

void PostureEngine::start()
{
    if (m_isRunning)
        return;
    // Set before anything publishes, so that a nested start returns at once and a nested stop
    // really stops.
    m_isRunning = true;

    m_presence.onWake = m_lifetime.whileAlive([this] { wake(); });
    m_presence.start();
    m_route.start();
    m_history.start();

    // Every publication may reach a subscriber that stops the engine again.
    restoreWorkingSeconds();
    if (!m_isRunning)
        return;
    restoreNeckLoad();
    if (!m_isRunning)
        return;

    applySettings();
    // The device is chosen before its baseline is read, and both happen before subscribe, from
    // which point samples can arrive. The baseline subscription drops its first value, so an
    // existing baseline is adopted here.
    m_calibration.selectDevice(m_route.outputName.value());
    if (const auto& baseline = m_calibration.baseline().value())
        m_detector.adoptBaseline(baseline->pitch);

    subscribe();
    // A stop during subscribe has already emptied the list, but the subscription being made at
    // that moment is stored afterwards and has to be dropped here.
    if (!m_isRunning) {
        m_cancellables.clear();
        return;
    }

    m_clock = platform::RunLoop::main().scheduleRepeatingCoalesced(1.0, m_lifetime.whileAlive([this] { tick(); }));
    reevaluate();
    if (!m_isRunning)
        return;
    m_log.info("engine started");
}

void PostureEngine::subscribe()
{
    m_hub.samples()
        .sink(m_lifetime.whileAlive([this](const MotionSample& sample) { handleSample(sample); }))
        .store(m_cancellables);
    if (!m_isRunning)
        return;

    // Fires at once while the attitude is absent: the state is derived before the clock exists.
    m_hub.attitude()
        .publisher()
        .filter([](const std::optional<HeadAttitude>& attitude) { return !attitude.has_value(); })
        .sink(m_lifetime.whileAlive([this](const std::optional<HeadAttitude>&) {
            if (!m_isRunning)
                return;
            // The drop was measured from an attitude that is now gone, and headWeight must not go
            // on using it.
            m_drop = std::nullopt;
            updateState();
        }))
        .store(m_cancellables);
    if (!m_isRunning)
        return;

    // The combined values are ignored: they only signal a change, and reevaluate reads each source
    // itself.
    platform::combineLatest(m_hub.isConnected().publisher(), m_hub.authorization().publisher(),
                            m_presence.isAtMac.publisher(), m_presence.isIdle.publisher())
        .receiveOnMain()
        .sink(m_lifetime.whileAlive([this](const std::tuple<bool, MotionAuthorization, bool, bool>&) { reevaluate(); }))
        .store(m_cancellables);

    m_pause.pausedUntil()
        .publisher()
        .receiveOnMain()
        .sink(m_lifetime.whileAlive([this](const std::optional<platform::Date>&) { reevaluate(); }))
        .store(m_cancellables);

    m_route.outputName.publisher()
        .sink(m_lifetime.whileAlive([this](const std::optional<std::string>& name) { m_calibration.selectDevice(name); }))
        .store(m_cancellables);
    if (!m_isRunning)
        return;

    // The alive check guards just the use of this; the access request goes through the captured
    // hub reference.
    m_route.isBluetooth.publisher()
        .removeDuplicates()
        .receiveOnMain()
        .sink([this, alive = m_lifetime.watch(), &hub = m_hub](const bool& isBluetooth) {
            if (alive)
                updateState();
            // Asking for access does not depend on the engine.
            if (isBluetooth && hub.wantsAccess() && hub.authorization().value() == MotionAuthorization::notDetermined)
                hub.requestAccess();
        })
        .store(m_cancellables);

    // start has already adopted the current baseline. Handling it a second time would be
    // redundant, so only later changes count.
    m_calibration.baseline()
        .publisher()
        .dropFirst()
        .sink(m_lifetime.whileAlive([this](const std::optional<HeadAttitude>& baseline) { handleBaseline(baseline); }))
        .store(m_cancellables);

    m_settings.objectWillChange.publisher()
        .receiveOnMain()
        .sink(m_lifetime.whileAlive([this](const platform::Unit&) {
            applySettings();
            reevaluate();
        }))
        .store(m_cancellables);
}

void PostureEngine::stop()
{
    if (!m_isRunning)
        return;
    // Cleared first, so that calls back into the engine during the teardown return early.
    m_isRunning = false;
    // First: the hub's loss publications below must not reach the engine.
    m_cancellables.clear();
    m_clock.cancel();
    saveWorkingSeconds();
    saveNeckLoad();
    holdMotion(false);
    m_activity.reset();
    m_presence.onWake = nullptr;
    m_presence.stop();
    m_route.stop();
    m_history.stop();
    m_isExercising = false;
    m_exerciseProgress = std::nullopt;
    // With both absence fields reset, the next start reports an absence afresh, and the time spent
    // stopped is not closed as a rest by absenceChanged.
    m_wasAbsent = false;
    m_lastAbsenceStart.reset();
    m_detector.clearTimers();
    // Set directly, because updateState returns early once the engine is stopped.
    m_state = PostureState::notConnected;
    m_drop = std::nullopt;
    m_slouchingSince = std::nullopt;
    m_log.info("engine stopped");
}

void PostureEngine::saveProgress()
{
    if (!m_isRunning)
        return;
    saveWorkingSeconds();
    saveNeckLoad();
    m_history.saveNow();
}

void PostureEngine::handleSample(const MotionSample& sample)
{
    if (!m_isRunning)
        return;
    const double pitch = sample.attitude.pitch;
    const double uptime = sample.uptime;

    // Without a baseline the detector would measure the drop from 0, so none is published.
    if (!m_detector.baselinePitch) {
        if (m_drop.value())
            m_drop = std::nullopt;
    } else {
        const double drop = m_detector.drop(pitch);
        // The first drop goes out at once; later ones need both enough change and enough sample
        // time. After 10.0 a drop of 10.05 is held back, while 10.2 goes out if 0.05 s have passed
        // since m_lastDropPublish.
        if (!m_drop.value()) {
            m_drop = drop;
        } else if (std::abs(drop - *m_drop.value()) >= dropPublishStep
                   && uptime - m_lastDropPublish >= dropPublishInterval) {
            m_lastDropPublish = uptime;
            m_drop = drop;
        }
    }
    // The drop above is published even while exercising or paused, but the detector gets samples
    // only while detection is active.
    if (!m_isRunning || !detectionActive())
        return;

    const PostureDetector::State before = m_detector.state;
    const std::optional<PostureDetector::State> result = m_detector.update(pitch, uptime);
    if (result == PostureDetector::State::slouching && before != PostureDetector::State::slouching) {
        // One reading of the wall clock serves the start of the slouch, the day's roll-over and
        // the episode list, so they agree. The detector's sample uptime could not be used for
        // these dates.
        const platform::Date start = now();
        m_slouchingSince = start;
        if (!m_isRunning)
            return;
        m_history.rollOver(start);
        m_history.modifyToday([](DayLog& day) { day.slouchEpisodes += 1; });
        m_history.setDirty(true);
        m_recentEpisodes.modify([start](std::vector<platform::Date>& episodes) { episodes.push_back(start); });
        m_log.info("slouching");
        if (!m_isRunning)
            return;
    }
    // Needed for samples without a result too: drifting begins and ends without update reporting
    // anything.
    updateState();
}

void PostureEngine::handleBaseline(const std::optional<HeadAttitude>& baseline)
{
    if (!baseline) {
        m_detector.resetToDefaults();
    } else if (m_calibration.lastChangeWasLearned() && m_detector.baselinePitch) {
        // A learned correction: a running hold or slouch goes on.
        m_detector.baselinePitch = baseline->pitch;
    } else {
        m_detector.adoptBaseline(baseline->pitch);
    }
    // resetToDefaults has also wiped the threshold and the hold time, so they are set again.
    applySettings();

    // Posted instead of called, so that derivedState reads the calibration's baseline after this
    // publication is over.
    platform::RunLoop::main().post(m_lifetime.whileAlive([this] { updateState(); }));
}

void PostureEngine::applySettings()
{
    m_detector.thresholdDegrees = m_settings.effectiveThreshold();
    m_detector.holdSeconds = m_settings.effectiveHold();
}

void PostureEngine::setExercising(bool on, bool keepProgress)
{
    if (on == m_isExercising) {
        // A run stopped while paused: the pause turned the flag off and kept the progress,
        // which must not outlive the run.
        if (!on && !keepProgress && m_exerciseProgress.value())
            m_exerciseProgress = std::nullopt;
        return;
    }
    m_isExercising = on;
    if (!keepProgress)
        m_exerciseProgress = on ? std::optional<double>(0.0) : std::nullopt;
    // Cleared at both ends of an exercise: a slouch from before does not carry on afterwards, and
    // the movements of the exercise leave no hold behind.
    m_detector.clearTimers();
    updateState();
}

bool PostureEngine::isAway() const
{
    if (!m_presence.isAtMac.value())
        return true;
    // Idle but still streaming head motion: the user is reading, not gone.
    return m_settings.pauseWhenIdle.value() && m_presence.isIdle.value() && !m_hub.isConnected().value();
}

bool PostureEngine::wantsMotion() const
{
    // Idleness is left out on purpose, unlike in isAway: the stream has to keep running, since a
    // live connection is what shows that an idle user is still there.
    return m_isRunning && m_hub.authorization().value() == MotionAuthorization::authorized && !m_pause.isPaused()
        && m_presence.isAtMac.value();
}

bool PostureEngine::detectionActive() const
{
    // The conditions for a sample to count towards a slouch. updateState clears the detector when
    // one of them fails, so no hold spans an interruption.
    return m_hub.isConnected().value() && m_hub.authorization().value() == MotionAuthorization::authorized
        && m_calibration.baseline().value().has_value() && !m_pause.isPaused() && !m_isExercising && !isAway();
}

bool PostureEngine::isUnsupportedHeadphones() const
{
    // This can become true through the passing of time alone, without any publication to announce
    // it.
    return m_route.isBluetooth.value() && m_motionHold.isHeld() && !m_hub.hasSampledThisHold() && m_holdingSince
        && now() - *m_holdingSince >= unsupportedAfter;
}

void PostureEngine::reevaluate()
{
    if (!m_isRunning)
        return;

    const bool away = isAway();
    // Acts on the change only, so repeated calls during one absence keep its first start time.
    if (away != m_wasAbsent) {
        m_wasAbsent = away;
        if (away) {
            const platform::Date current = now();
            // If the state was still a tracking one, the user was there until now and the absence
            // begins now. Otherwise the earlier time noted by m_presence is used, when there is
            // one.
            absenceChanged(isTracking(m_state.value()) ? current : m_presence.absentSince.value().value_or(current));
        } else {
            absenceChanged(std::nullopt);
        }
        if (!m_isRunning)
            return;
    }

    // Comes before the activity below, which depends on whether the hold exists.
    holdMotion(wantsMotion());
    if (!m_isRunning)
        return;

    // An activity that already exists is kept, so repeated calls do not end and begin it again.
    if (m_motionHold.isHeld() && m_hub.isConnected().value()) {
        if (!m_activity)
            m_activity = std::make_unique<ProcessActivity>(ProcessActivity::userInitiatedAllowingIdleSystemSleep,
                                                           activityReason);
    } else {
        m_activity.reset();
    }
    updateState();
}

void PostureEngine::absenceChanged(std::optional<platform::Date> start)
{
    if (start) {
        m_lastAbsenceStart = start;
        return;
    }
    if (!m_lastAbsenceStart)
        return;
    // Taken out before anything publishes, so that a nested call cannot apply the same rest twice.
    const platform::Date began = *std::exchange(m_lastAbsenceStart, std::nullopt);

    m_neck.applyRest(now() - began);
    // applyRest leaves trend alone, and a rate from before the absence says nothing about now. The
    // movement window is emptied for the same reason and counts as moving until it holds 20 pairs
    // again.
    m_neck.trend = 0;
    m_movement.pitches.clear();
    m_movement.yaws.clear();
    publishLoad(true);
    if (!m_isRunning)
        return;

    // At speed 1 an absence of 600 s has already halved the load. It also counts as a full break,
    // so the working time returns to 0 and is saved right away.
    if (now() - began >= breakLength) {
        m_log.info("back from a break");
        m_workingSeconds = 0;
        m_recentEpisodes = std::vector<platform::Date>{};
        saveWorkingSeconds();
    }
}

void PostureEngine::holdMotion(bool on)
{
    if (on == m_motionHold.isHeld())
        return;
    if (on) {
        // The hold must exist before updateHoldPace, which relaxes only a held stream.
        // m_holdingSince starts the wait used by isUnsupportedHeadphones.
        m_motionHold = m_hub.hold();
        m_holdingSince = now();
        updateHoldPace();
    } else {
        // Tightened before it is given back.
        if (std::exchange(m_relaxedHold, false))
            m_hub.tightenHold();
        m_motionHold.release();
        m_holdingSince.reset();
    }
    m_log.info(std::string("motion hold=") + (on ? "true" : "false"));
}

void PostureEngine::wake()
{
    m_hub.restartStream();
}

// The first match wins, so the order is the priority: an exercise hides everything else, and a
// paused user who has also left reads as paused.
PostureState PostureEngine::derivedState() const
{
    if (m_isExercising)
        return PostureState::exercising;
    switch (m_hub.authorization().value()) {
    case MotionAuthorization::authorized:
        break;
    case MotionAuthorization::denied:
    case MotionAuthorization::restricted:
        return PostureState::needsPermission;
    case MotionAuthorization::notDetermined:
        // Undecided permission is shown as a need only once the output is Bluetooth; until then
        // the state is simply not connected.
        return m_route.isBluetooth.value() ? PostureState::needsPermission : PostureState::notConnected;
    }
    if (m_pause.isPaused())
        return PostureState::paused;
    // Tested before the connection, because leaving the Mac gives up the motion hold and the lost
    // stream would otherwise read as not connected.
    if (isAway())
        return PostureState::away;
    if (!m_hub.isConnected().value())
        return isUnsupportedHeadphones() ? PostureState::unsupportedHeadphones : PostureState::notConnected;
    if (!m_calibration.baseline().value())
        return PostureState::learning;
    if (m_detector.state == PostureDetector::State::slouching)
        return PostureState::slouching;
    if (m_detector.isDrifting())
        return PostureState::drifting;
    return PostureState::upright;
}

void PostureEngine::updateState()
{
    // Work queued before a stop (the baseline path, an exercise ending) finds the engine
    // stopped: its state stays notConnected.
    if (!m_isRunning)
        return;

    const PostureState next = derivedState();
    // Only a slouch that ends is told: an absent start told again on every sample would
    // refresh its readers as often.
    if (next != PostureState::slouching && m_slouchingSince.value()) {
        m_slouchingSince = std::nullopt;
        if (!m_isRunning)
            return;
    }
    // This also turns a slouch back to upright, so after a pause or an absence the drop has to
    // last a full hold again before it counts as a new episode.
    if (!detectionActive())
        m_detector.clearTimers();
    // Runs after the clearing above, since the pace depends on droppedSince and aboveSince.
    updateHoldPace();
    if (next != m_state.value()) {
        m_log.debug("state " + std::string(toString(next)));
        m_state = next;
    }
}

void PostureEngine::updateHoldPace()
{
    // A running hold or dip grace ends at a time of its own: its samples must come at once.
    // Otherwise a still head changes nothing here until it moves.
    const bool relaxed = m_motionHold.isHeld() && !m_detector.droppedSince && !m_detector.aboveSince;
    // m_relaxedHold records what the hub was last told, so that each relaxHold is matched by one
    // tightenHold. holdMotion clears it when it tightens, and no second call follows from here.
    if (relaxed == m_relaxedHold)
        return;
    m_relaxedHold = relaxed;
    if (relaxed)
        m_hub.relaxHold();
    else
        m_hub.tightenHold();
}

void PostureEngine::publishLoad(bool force)
{
    // Compares with the last published load, not the last computed one, so small steps add up:
    // after 0.500 a load of 0.501 waits and 0.503 goes out.
    if (force || std::abs(m_neck.load - m_load.value()) >= 0.002)
        m_load = m_neck.load;
    const NeckLoad::Forecast forecast = m_neck.forecast();
    if (forecast != m_forecast.value())
        m_forecast = forecast;
}

std::pair<NeckLoad::Band, double> PostureEngine::loadBand() const
{
    // Uses the published load for both parts, so the band matches the number that readers already
    // have.
    return {NeckLoad::band(m_load.value()), m_load.value()};
}

std::optional<double> PostureEngine::headWeight() const
{
    // Outside tracking the last drop may be out of date, so no weight is derived from it.
    if (!isTracking(m_state.value()) || !m_drop.value())
        return std::nullopt;
    return NeckLoad::headWeight(*m_drop.value());
}

} // namespace nulva
