#pragma once

#include <memory>
#include <optional>

#include "platform/combine/Combine.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Hold.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "posture/HeadAttitude.h"
#include "posture/MotionAuthorization.h"
#include "posture/MotionSample.h"
#include "posture/MotionSource.h"

namespace nulva {

// The one head-motion stream of the program, shared by reference counting: the first
// acquire starts the source, the last release stops it. Smooths the attitude, passes every
// sample on, judges the connection from the samples and renews a stream that went silent.
// Main thread only.
class MotionHub {
public:
    // stillTolerance: degrees within which a head counts as still while every hold is relaxed
    // (half the smallest change of pose that its display redraws for).
    MotionHub(std::shared_ptr<MotionSource> source, double stillTolerance);
    ~MotionHub();

    MotionHub(const MotionHub&) = delete;
    MotionHub& operator=(const MotionHub&) = delete;

    void acquire();
    // An unmatched release is ignored.
    void release();
    // acquire now, release when the token ends (nothing once the hub is gone).
    [[nodiscard]] platform::Hold hold();
    // A holder whose readers can take a still head's samples late (each with its own times)
    // relaxes its hold after acquire, and tightens it again before release or whenever they
    // cannot. The source is relaxed while every hold is.
    void relaxHold();
    void tightenHold();
    // A view that shows the head as it moves (the popover's stage) keeps every read prompt while
    // it shows, without holding the stream itself: a still head's first movement then shows at
    // once, not a stretched read later.
    void addLiveViewer();
    // An unmatched removal is ignored.
    void removeLiveViewer();
    // addLiveViewer now, removeLiveViewer when the token ends (nothing once the hub is gone).
    [[nodiscard]] platform::Hold liveViewer();
    // Asks for motion permission while the platform has not decided; holds the stream for
    // at most 30 s while waiting.
    void requestAccess();
    void refreshAuthorization();
    // Renews the stream now, when held and permitted.
    void restartStream();

    // Smoothed, throttled attitude for display; absent while not connected.
    const platform::Published<std::optional<HeadAttitude>>& attitude() const { return m_attitude; }
    const platform::Published<bool>& isConnected() const { return m_isConnected; }
    const platform::Published<MotionAuthorization>& authorization() const { return m_authorization; }
    const platform::Published<bool>& isRequestingAccess() const { return m_isRequestingAccess; }
    // Every smoothed sample, unthrottled.
    const platform::PassthroughSubject<MotionSample>& samples() const { return m_samples; }

    std::optional<platform::Date> lastSampleDate() const { return m_lastSampleDate; }
    // True only inside the publication of isConnected = false that the loss caused.
    bool lastLossWasRelease() const { return m_lastLossWasRelease; }
    bool lastLossWasSilence() const { return m_lastLossWasSilence; }
    int users() const { return m_users; }
    bool isRelaxed() const { return m_sourceRelaxed; }
    bool hasSampledThisHold() const { return m_hasSampledThisHold; }
    bool wantsAccess() const { return m_wantsAccess; }

private:
    void ingest(const MotionSample& sample);
    void setConnected(bool connected);
    void connectionChanged(bool connected);
    void heartbeat();
    void pollAuthorization();
    void finishAccessRequest();
    void updateRelaxed();

    platform::Published<std::optional<HeadAttitude>> m_attitude;
    platform::Published<bool> m_isConnected{false};
    platform::Published<MotionAuthorization> m_authorization;
    platform::Published<bool> m_isRequestingAccess{false};
    std::optional<platform::Date> m_lastSampleDate;
    bool m_lastLossWasRelease = false;
    bool m_lastLossWasSilence = false;
    platform::PassthroughSubject<MotionSample> m_samples;
    std::shared_ptr<MotionSource> m_source;
    int m_users = 0;
    double m_stillTolerance;
    int m_relaxedHolds = 0;
    int m_liveViewers = 0;
    bool m_sourceRelaxed = false;
    // The stream held while access is asked for.
    platform::Hold m_requestHold;
    std::optional<platform::Date> m_requestStarted;
    std::optional<HeadAttitude> m_smoothed;
    double m_lastPublish = 0;
    platform::TimerToken m_rateTimer;
    platform::TimerToken m_authorizationTimer;
    int m_heartbeatCount = 0;
    int m_samplesThisHeartbeat = 0;
    bool m_deviceConnected = false;
    bool m_hasSampledThisHold = false;
    bool m_streamWasLive = false;
    bool m_wantsAccess = false;
    platform::Date m_lastStreamRestart = platform::Date::distantPast();
    platform::Date m_startedAt = platform::Date::distantPast();
    platform::Logger m_log;

    // Callbacks and timer blocks check this before touching the hub.
    platform::Lifetime m_lifetime;
};

} // namespace nulva
