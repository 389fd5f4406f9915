/*
 * Shares one motion source among several holders and turns its raw samples into a smoothed head
 * attitude and a connected flag. The first acquire() starts the source and a one-second heartbeat,
 * and the last release() stops both. Samples pass through ingest(), which smooths them, sends each
 * one on and updates the shown attitude at a slower pace. The heartbeat looks for silence, drops
 * the connection and restarts a stalled stream. Permission changes pass through
 * refreshAuthorization(), while an access request keeps a hold of its own until it is decided or
 * given up.
 */
#include "posture/MotionHub.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "platform/foundation/StringFormat.h"

namespace nulva {

namespace {

constexpr double smoothingFactor = 0.25;
constexpr double publishInterval = 0.05; // seconds of sensor time
constexpr double publishStep = 0.05;     // degrees
constexpr double connectFreshness = 3.0; // a connect report counts with a sample younger than this
constexpr double silenceLoss = 3.0;
constexpr double silenceRestart = 10.0;
constexpr double restartSpacing = 30.0;
constexpr double requestGiveUp = 30.0;
constexpr int heartbeatLogTicks = 30;

// Pose values stay out of the log text.
constexpr const char* privateText = "<private>";

platform::RunLoop& mainLoop()
{
    return platform::RunLoop::main();
}

bool movedEnough(const HeadAttitude& a, const HeadAttitude& b)
{
    return std::abs(a.pitch - b.pitch) >= publishStep || std::abs(a.roll - b.roll) >= publishStep
        || std::abs(a.yaw - b.yaw) >= publishStep;
}

} // namespace

// Members are initialised in the order of their declaration, so m_authorization has to be declared
// before m_source: it reads through source, which the move leaves empty.
MotionHub::MotionHub(std::shared_ptr<MotionSource> source, double stillTolerance)
    : m_authorization(source->authorization())
    , m_source(std::move(source))
    , m_stillTolerance(stillTolerance)
    , m_log("studio.quorvale.Nulva", "motion")
{
    m_source->setOnSample(m_lifetime.whileAlive([this](const MotionSample& sample) { ingest(sample); }));
    m_source->setOnConnectionChange(m_lifetime.whileAlive([this](bool connected) { connectionChanged(connected); }));
}

MotionHub::~MotionHub()
{
    // The source may outlive the hub: its callbacks must find the hub gone from here on.
    m_lifetime.end();
}

void MotionHub::acquire()
{
    m_users += 1;
    // A new holder wants every sample at once until it says otherwise.
    updateRelaxed();
    if (m_users != 1)
        return;
    m_startedAt = mainLoop().now();
    m_hasSampledThisHold = false;
    // m_lastSampleDate survives a release, so the silence may look long at once. With this flag
    // off, that old gap alone cannot make heartbeat() restart the new stream.
    m_streamWasLive = false;
    m_source->start();
    m_rateTimer = mainLoop().scheduleRepeatingCoalesced(1.0, m_lifetime.whileAlive([this] { heartbeat(); }));
}

void MotionHub::release()
{
    if (m_users < 1)
        return;
    m_users -= 1;
    // A holder that forgot to tighten its hold takes it with it.
    m_relaxedHolds = std::min(m_relaxedHolds, m_users);
    updateRelaxed();
    if (m_users != 0)
        return;
    m_source->stop();
    m_rateTimer.cancel();
    m_deviceConnected = false;
    // True only while setConnected() runs, so whoever reacts during the change can tell a release
    // from a real loss. heartbeat() does the same with m_lastLossWasSilence.
    m_lastLossWasRelease = true;
    setConnected(false);
    m_lastLossWasRelease = false;
}

platform::Hold MotionHub::hold()
{
    acquire();
    // The release action is bound to the hub's lifetime, so a token that outlives the hub does
    // nothing.
    return platform::Hold(m_lifetime.whileAlive([this] { release(); }));
}

void MotionHub::relaxHold()
{
    // Keeps the relaxed count from exceeding the number of holders.
    if (m_relaxedHolds >= m_users)
        return;
    m_relaxedHolds += 1;
    updateRelaxed();
}

void MotionHub::tightenHold()
{
    if (m_relaxedHolds < 1)
        return;
    m_relaxedHolds -= 1;
    updateRelaxed();
}

void MotionHub::addLiveViewer()
{
    // A viewer only keeps the source from being relaxed; it does not start it, which takes a hold.
    m_liveViewers += 1;
    updateRelaxed();
}

void MotionHub::removeLiveViewer()
{
    if (m_liveViewers < 1)
        return;
    m_liveViewers -= 1;
    updateRelaxed();
}

platform::Hold MotionHub::liveViewer()
{
    addLiveViewer();
    return platform::Hold(m_lifetime.whileAlive([this] { removeLiveViewer(); }));
}

void MotionHub::updateRelaxed()
{
    // One holder that has not relaxed is enough for the full rate: with two holders and one
    // relaxed, 1 >= 2 fails. Without the m_users test, 0 >= 0 would relax a source nobody holds.
    const bool relaxed = m_users > 0 && m_relaxedHolds >= m_users && m_liveViewers == 0;
    if (relaxed == m_sourceRelaxed)
        return;
    m_sourceRelaxed = relaxed;
    m_source->setRelaxed(relaxed ? std::optional<double>(m_stillTolerance) : std::nullopt);
}

void MotionHub::ingest(const MotionSample& sample)
{
    assert(mainLoop().isMainThread());

    HeadAttitude next = sample.attitude;
    // The first sample after a loss is taken as it is. Later ones move a quarter of the way: from
    // pitch 10, a sample of 14 gives 11 and a second one 11.75. For yaw, 179 followed by -179
    // differs by 358 and is taken over directly; smoothing would give 89.5, a heading far from
    // both.
    if (m_smoothed) {
        const HeadAttitude& old = *m_smoothed;
        next.pitch = old.pitch + smoothingFactor * (sample.attitude.pitch - old.pitch);
        next.roll = old.roll + smoothingFactor * (sample.attitude.roll - old.roll);
        // Crossing +-180 degrees is a jump of the heading, not a sweep through 0.
        if (std::abs(sample.attitude.yaw - old.yaw) > 180)
            next.yaw = sample.attitude.yaw;
        else
            next.yaw = old.yaw + smoothingFactor * (sample.attitude.yaw - old.yaw);
    }
    m_smoothed = next;

    m_lastSampleDate = sample.date;
    m_hasSampledThisHold = true;
    m_streamWasLive = true;
    m_samplesThisHeartbeat += 1;

    if (!m_isConnected.value())
        m_isConnected = true;
    if (m_authorization.value() != MotionAuthorization::authorized)
        refreshAuthorization();

    // Subscribers here get every sample, smoothed but without the throttle that m_attitude has
    // below.
    m_samples.send(MotionSample{next, sample.date, sample.uptime});

    // A subscriber may have released the last user or otherwise ended the connection
    // while the sample was delivered: the attitude it cleared must stay cleared.
    if (m_users == 0 || !m_isConnected.value())
        return;

    if (sample.uptime - m_lastPublish < publishInterval)
        return;
    const std::optional<HeadAttitude>& shown = m_attitude.value();
    // Movement is measured from the attitude last shown, so slow drift adds up: steps of 0.02
    // degrees are shown at the third, once 0.06 is reached. After a loss nothing is shown, and the
    // size of the movement does not matter.
    if (shown && !movedEnough(next, *shown))
        return;
    m_lastPublish = sample.uptime;
    m_attitude = next;
}

void MotionHub::setConnected(bool connected)
{
    // Cleared before the flag changes, so a subscriber told of the loss no longer finds an old
    // attitude.
    if (!connected) {
        m_smoothed.reset();
        m_attitude = std::nullopt;
    }
    if (m_isConnected.value() != connected)
        m_isConnected = connected;
}

void MotionHub::connectionChanged(bool connected)
{
    m_deviceConnected = connected;
    if (!connected) {
        m_streamWasLive = false;
        setConnected(false);
        return;
    }
    const platform::Date now = mainLoop().now();
    const bool recent = m_lastSampleDate && now - *m_lastSampleDate < connectFreshness;
    // A connect report without a fresh sample leaves the hub disconnected; the next sample through
    // ingest() then sets the flag.
    setConnected(recent);
    // The source renews its stream on every connect.
    m_lastStreamRestart = now;
}

void MotionHub::heartbeat()
{
    assert(mainLoop().isMainThread());
    const platform::Date now = mainLoop().now();
    const double silence = now - m_lastSampleDate.value_or(m_startedAt);

    if (m_isConnected.value() && silence > silenceLoss) {
        m_lastLossWasSilence = true;
        setConnected(false);
        m_lastLossWasSilence = false;
    }

    // After the last sample, the connection drops once 3 seconds have passed and a restart follows
    // after 10. Further restarts are more than 30 seconds apart, counted also from a connect
    // report or restartStream(). A reported disconnect clears both flags, so no restarts are tried
    // until a new report or sample.
    if ((m_deviceConnected || m_streamWasLive) && m_authorization.value() == MotionAuthorization::authorized
        && silence > silenceRestart && now - m_lastStreamRestart > restartSpacing) {
        m_lastStreamRestart = now;
        m_source->restart();
    }

    m_heartbeatCount += 1;
    if (m_heartbeatCount >= heartbeatLogTicks) {
        // Ticks are about a second apart, so samples per tick approximate Hz: 750 samples over 30
        // ticks log as 25.0.
        const double rate = double(m_samplesThisHeartbeat) / double(m_heartbeatCount);
        const std::string text = platform::strprintf("heartbeat rate=%.1fHz connected=%s", rate,
            m_isConnected.value() ? "true" : "false");
        m_log.info(text + " pitch=" + privateText);
        m_heartbeatCount = 0;
        m_samplesThisHeartbeat = 0;
    }
}

void MotionHub::refreshAuthorization()
{
    const MotionAuthorization next = m_source->refreshAuthorization();
    if (next == m_authorization.value())
        return;
    m_log.info("authorization " + std::string(toString(next)));
    m_authorization = next;
    if (next != MotionAuthorization::notDetermined)
        m_wantsAccess = false;
    // A stream already started for a holder is begun anew under the permission; without holders,
    // the next acquire() starts it.
    if (next == MotionAuthorization::authorized && m_users > 0)
        m_source->restart();
    if (next != MotionAuthorization::authorized)
        setConnected(false);
}

void MotionHub::requestAccess()
{
    // The decision may have been made since the last look, in which case no request is needed.
    refreshAuthorization();
    if (m_authorization.value() != MotionAuthorization::notDetermined)
        return;
    if (m_requestHold.isHeld())
        return;
    m_wantsAccess = true;
    m_requestStarted = mainLoop().now();
    m_isRequestingAccess = true;
    // The hold keeps the source running while the answer is awaited, even if no one else uses the
    // hub. It also marks the request as open, so a second requestAccess() returns early.
    m_requestHold = hold();
    m_authorizationTimer = mainLoop().scheduleRepeating(1.0, m_lifetime.whileAlive([this] { pollAuthorization(); }));
    m_log.info("motion access requested");
}

void MotionHub::pollAuthorization()
{
    refreshAuthorization();
    const bool giveUp = !m_requestStarted || mainLoop().now() - *m_requestStarted > requestGiveUp;
    if (m_authorization.value() != MotionAuthorization::notDetermined || giveUp)
        finishAccessRequest();
}

void MotionHub::finishAccessRequest()
{
    if (!m_requestHold.isHeld())
        return;
    // The request's state is reset before the hold goes, because letting go of the last hold stops
    // the source and may announce a lost connection.
    m_requestStarted.reset();
    m_isRequestingAccess = false;
    m_authorizationTimer.cancel();
    // wantsAccess stays: after a give-up the platform has still not decided.
    m_requestHold.release();
}

void MotionHub::restartStream()
{
    if (m_users > 0 && m_authorization.value() == MotionAuthorization::authorized) {
        // Noted so that heartbeat() waits out its spacing before it restarts the stream again.
        m_lastStreamRestart = mainLoop().now();
        m_source->restart();
    }
}

} // namespace nulva
