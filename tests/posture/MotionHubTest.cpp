/*
 * Feeds a motion hub from a fake source in virtual time and checks what it passes on and how it
 * runs the source. Samples go through a smoothing filter to the sample subscribers, and through a
 * throttle to the shown attitude; reports, silence and permission decide whether the hub counts as
 * connected. The number of holds starts and stops the source, while relaxed holds and live viewers
 * decide whether it may read at leisure. A heartbeat each second looks for silence, permission
 * changes and unanswered requests, so many tests step up to a limit and then one second beyond it.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeMotionSource.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/MotionHub.h"

namespace nulva {
namespace {

using Auth = MotionAuthorization;

// Each test starts with an authorized hub that nobody holds, with the source stopped. The loop and
// the log are declared before the hub and so outlive it.
class MotionHubTest : public testing::Test {
protected:
    void SetUp() override { makeHub(Auth::authorized); }

    // Builds a new source and hub and subscribes to all three streams; tests call it again for
    // another permission or for a fresh filter. The source's counters start at zero with it, but
    // the loop's time, the log and delivered carry on from the hub before.
    void makeHub(Auth authorization)
    {
        // The old hub goes first, while its source still exists, and before the permission is set
        // on the new source for the new hub to find.
        hub.reset();
        source = std::make_shared<FakeMotionSource>();
        source->setAuthorization(authorization);
        hub = std::make_unique<MotionHub>(source, 0.5);
        attitudes.clear();
        connections.clear();
        cancellables.clear();
        hub->attitude().sink([this](const std::optional<HeadAttitude>& a) { attitudes.push_back(a); })
            .store(cancellables);
        hub->isConnected().sink([this](const bool& c) { connections.push_back(c); }).store(cancellables);
        hub->samples().sink([this](const MotionSample& s) { delivered.push_back(s); }).store(cancellables);
        // Subscribing already delivered the current attitude and connection; clearing again leaves
        // just the changes a test causes.
        attitudes.clear();
        connections.clear();
    }

    // One sample at sensor time uptime, received now.
    void sample(double uptime, double pitch, double roll = 0, double yaw = 0)
    {
        source->emit(MotionSample{HeadAttitude{pitch, roll, yaw}, loop.now(), uptime});
    }

    std::size_t logCount(const std::string& message) const { return log.count(message); }

    platform::VirtualRunLoop loop;
    platform::CapturingLogSink log;
    std::shared_ptr<FakeMotionSource> source;
    std::unique_ptr<MotionHub> hub;
    std::vector<platform::AnyCancellable> cancellables;
    std::vector<std::optional<HeadAttitude>> attitudes;
    std::vector<bool> connections;
    std::vector<MotionSample> delivered;
};

TEST_F(MotionHubTest, SmoothsPitchAndRollAndJumpsYawAcrossTheSeam)
{
    struct Case {
        const char* name;
        std::vector<HeadAttitude> input;
        HeadAttitude expectedLast;
    };
    // Each sample moves the filter a quarter of the way: 10 then 20 gives 10 + 0.25 * 10 = 12.5.
    // Yaw does the same, 170 then 179 giving 172.25, unless it differs by more than 180 degrees.
    // From 170 to -175 the difference is 345, so the value jumps; smoothing would swing the head
    // through zero. At exactly 180 it is still smoothed, to 45.
    const std::vector<Case> cases = {
        {"first sample taken as is", {{10, 4, 30}}, {10, 4, 30}},
        {"pitch 10 then 20", {{10, 0, 0}, {20, 0, 0}}, {12.5, 0, 0}},
        {"roll follows the same filter", {{0, 8, 0}, {0, 0, 0}}, {0, 6, 0}},
        {"yaw crossing 180 jumps", {{0, 0, 170}, {0, 0, -175}}, {0, 0, -175}},
        {"yaw near the seam is smoothed", {{0, 0, 170}, {0, 0, 179}}, {0, 0, 172.25}},
        {"yaw difference of exactly 180 is smoothed", {{0, 0, 0}, {0, 0, 180}}, {0, 0, 45}},
    };
    for (const Case& c : cases) {
        // The filter remembers the last value, so each row needs a new hub for its first sample to
        // be taken as is.
        makeHub(Auth::authorized);
        hub->acquire();
        // makeHub() does not empty this one, and the count below is for this row alone.
        delivered.clear();
        double uptime = 1;
        for (const HeadAttitude& a : c.input)
            sample(uptime += 0.1, a.pitch, a.roll, a.yaw);
        ASSERT_EQ(delivered.size(), c.input.size()) << c.name;
        EXPECT_EQ(delivered.back().attitude, c.expectedLast) << c.name;
        EXPECT_EQ(delivered.back().uptime, uptime) << c.name;
    }
}

TEST_F(MotionHubTest, AttitudeIsThrottledOnSensorTimeAndAngleStep)
{
    hub->acquire();
    sample(1.0, 10);
    ASSERT_EQ(attitudes.size(), 1u);
    EXPECT_EQ(attitudes.back()->pitch, 10);

    sample(1.049, 30); // too soon: sent on, not shown
    EXPECT_EQ(attitudes.size(), 1u);
    EXPECT_EQ(delivered.size(), 2u);

    // Exactly 0.05 seconds after the shown sample is late enough; 0.049 was not.
    sample(1.05, 30);
    ASSERT_EQ(attitudes.size(), 2u);
    // The sample that was not shown still moved the filter, from 10 to 15, so this one gives 15 +
    // 0.25 * 15 = 18.75.
    EXPECT_DOUBLE_EQ(attitudes.back()->pitch, 10 + 0.25 * 20 + 0.25 * (30 - 15));

    // Late enough, but no angle moved by 0.05 degrees: nothing is shown, and the throttle
    // keeps the time of the last publish, so the next sample that moves enough is shown.
    makeHub(Auth::authorized);
    hub->acquire();
    sample(1.0, 0);
    sample(2.0, 0.06); // smoothed 0.015
    EXPECT_EQ(attitudes.size(), 1u);
    // This is 0.01 seconds after the sample before it but 1.01 after the last one shown, and 0.015
    // + 0.25 * 0.285 = 0.08625 is more than 0.05 degrees from the shown 0.
    sample(2.01, 0.3); // smoothed 0.08625
    ASSERT_EQ(attitudes.size(), 2u);
    EXPECT_DOUBLE_EQ(attitudes.back()->pitch, 0.08625);
}

TEST_F(MotionHubTest, FirstSampleAfterALossIsShownAgain)
{
    hub->acquire();
    sample(1.0, 5);
    source->report(false); // disconnect report: attitude cleared
    EXPECT_FALSE(hub->attitude().value());
    EXPECT_FALSE(hub->isConnected().value());
    // A sample is enough to connect again, without a report. Had the filter kept its state, the
    // pitch would be 5 + 0.25 * 2 = 5.5 and not 7.
    sample(1.06, 7);
    EXPECT_TRUE(hub->isConnected().value());
    ASSERT_TRUE(hub->attitude().value());
    // The filter started afresh: the sample is taken as is.
    EXPECT_EQ(hub->attitude().value()->pitch, 7);
}

TEST_F(MotionHubTest, SharedByReferenceCountingAndTheLastReleaseIsALossByRelease)
{
    // The count stays at zero. If it fell below, the next acquire() would not start the source.
    hub->release(); // unmatched: ignored
    EXPECT_EQ(hub->users(), 0);
    EXPECT_EQ(source->stops, 0);

    hub->acquire();
    hub->acquire();
    EXPECT_EQ(source->starts, 1);
    EXPECT_EQ(loop.activeTimers(), 1u); // the heartbeat
    sample(1.0, 3);

    std::vector<std::string> order;
    std::vector<bool> releaseFlagDuringLoss;
    // Records the order of the two changes: the attitude is cleared before the connection falls,
    // so a subscriber to the connection finds no old attitude.
    platform::AnyCancellable a = hub->attitude().publisher().dropFirst().sink(
        [&](const std::optional<HeadAttitude>& v) { order.push_back(v ? "attitude" : "attitude none"); });
    platform::AnyCancellable c = hub->isConnected().publisher().dropFirst().sink([&](const bool& v) {
        order.push_back(v ? "connected" : "disconnected");
        // Read inside the callback because the flag holds just while the loss is being told; after
        // release() has returned it is false again.
        releaseFlagDuringLoss.push_back(hub->lastLossWasRelease());
        EXPECT_FALSE(hub->lastLossWasSilence());
    });

    // One of two holds: the stream goes on and nothing is published.
    hub->release();
    EXPECT_TRUE(source->isRunning());
    EXPECT_TRUE(order.empty());

    hub->release();
    EXPECT_FALSE(source->isRunning());
    EXPECT_EQ(loop.activeTimers(), 0u);
    EXPECT_EQ(order, (std::vector<std::string>{"attitude none", "disconnected"}));
    EXPECT_EQ(releaseFlagDuringLoss, std::vector<bool>{true});
    EXPECT_FALSE(hub->lastLossWasRelease());

    hub->release();
    EXPECT_EQ(hub->users(), 0);
    EXPECT_EQ(source->stops, 1);
}

// A sample subscriber that gives back the last user while the sample is delivered (the
// calibrator finishing while nobody else holds the stream) must not leave a frozen head.
// The source may read a still head late only while every holder can take it: a new holder is
// served at once until it relaxes too, and a holder that leaves takes its relaxation along.
TEST_F(MotionHubTest, TheSourceIsRelaxedWhileEveryHoldIs)
{
    hub->relaxHold();
    EXPECT_FALSE(source->relaxed) << "no hold to relax";
    hub->acquire();
    EXPECT_FALSE(source->relaxed);
    hub->relaxHold();
    EXPECT_TRUE(source->relaxed);
    EXPECT_EQ(source->stillTolerance, 0.5) << "as the hub's maker gave it";
    // Repeating it must not count twice. With one hold, a second count would later stand in for
    // another holder that has not relaxed.
    hub->relaxHold();
    EXPECT_TRUE(hub->isRelaxed()) << "one hold relaxes once";

    hub->acquire();
    EXPECT_FALSE(source->relaxed) << "the second holder has not relaxed";
    hub->relaxHold();
    EXPECT_TRUE(source->relaxed);
    // Takes one relaxation back: two holders, one relaxed, so the source has to read promptly
    // again.
    hub->tightenHold();
    EXPECT_FALSE(source->relaxed);

    // The tight holder leaves: the relaxed one is alone.
    hub->release();
    // One holder and one relaxation are left. No new call to relaxHold() is needed; the release
    // itself evaluates the counts again.
    EXPECT_TRUE(source->relaxed);
    // The last one leaves without tightening: the next hold starts tight.
    hub->release();
    // With no holder left the remaining relaxation is dropped too; otherwise the next hold would
    // start relaxed.
    EXPECT_FALSE(source->relaxed);
    hub->acquire();
    EXPECT_FALSE(source->relaxed);
    hub->relaxHold();
    EXPECT_TRUE(source->relaxed);
    hub->release();
}

// A live view keeps the reads prompt while it shows, and neither starts nor holds the stream.
TEST_F(MotionHubTest, ALiveViewerKeepsTheReadsPromptWithoutHoldingTheStream)
{
    hub->addLiveViewer();
    EXPECT_EQ(hub->users(), 0);
    EXPECT_FALSE(source->relaxed);
    hub->acquire();
    hub->relaxHold();
    // Every hold is relaxed, but one live viewer is enough to keep the source prompt.
    EXPECT_FALSE(source->relaxed) << "the view shows the head";
    hub->removeLiveViewer();
    EXPECT_TRUE(source->relaxed) << "the view has gone";
    // The number of viewers stays at zero. At minus one, the next viewer would bring it back to
    // zero and the source would stay relaxed.
    hub->removeLiveViewer();
    hub->addLiveViewer();
    EXPECT_FALSE(source->relaxed) << "an unmatched removal counts for nothing";
    hub->removeLiveViewer();
    EXPECT_TRUE(source->relaxed);
    hub->release();
}

// A hold or a live view as a token: given back once, when it is released or ends, whichever
// comes first; moved, it is still one; the hub gone first, its end does nothing.
TEST_F(MotionHubTest, AHoldTokenGivesItsCountBackOnceWhenItEnds)
{
    {
        platform::Hold first = hub->hold();
        EXPECT_EQ(hub->users(), 1);
        EXPECT_TRUE(source->isRunning());
        // The count passes to the new token, and the emptied one gives nothing back when it ends.
        platform::Hold moved = std::move(first);
        EXPECT_EQ(hub->users(), 1);
        platform::Hold second = hub->hold();
        EXPECT_EQ(hub->users(), 2);
        second.release();
        second.release();
        EXPECT_EQ(hub->users(), 1) << "released once";
        hub->relaxHold();
        {
            platform::Hold viewer = hub->liveViewer();
            EXPECT_FALSE(source->relaxed);
        }
        EXPECT_TRUE(source->relaxed) << "the view's token has ended";
        // A released token can take a new hold. That makes two holds with one relaxed when the
        // block ends.
        second = hub->hold();
        EXPECT_EQ(hub->users(), 2);
    }
    // Three tokens ended with the block, but the moved-from one was empty: two holds were given
    // back and the source stopped once.
    EXPECT_EQ(hub->users(), 0);
    EXPECT_FALSE(source->isRunning());
    EXPECT_EQ(source->stops, 1);

    platform::Hold outliving = hub->hold();
    platform::Hold viewer = hub->liveViewer();
    // Both tokens are still held here. Releasing them afterwards must not touch the hub, yet they
    // no longer report themselves as held.
    hub.reset();
    outliving.release();
    viewer.release();
    EXPECT_FALSE(outliving.isHeld());
}

TEST_F(MotionHubTest, LastReleaseInsideSampleDeliveryLeavesNoStaleAttitude)
{
    hub->acquire();
    sample(1.0, 5);
    ASSERT_TRUE(hub->attitude().value());

    // Limits the release to the next sample, so that later deliveries cannot release again.
    bool releaseOnNext = true;
    platform::AnyCancellable releaser = hub->samples().sink([&](const MotionSample&) {
        if (releaseOnNext) {
            releaseOnNext = false;
            hub->release();
        }
    });
    // The filter would give 5 + 0.25 * 15 = 8.75, one second after the shown 5. The release in the
    // middle of the delivery has to win, and the last attitude recorded must be the cleared one.
    sample(2.0, 20); // late and far enough to be shown, were the hub still held
    EXPECT_EQ(hub->users(), 0);
    EXPECT_FALSE(hub->isConnected().value());
    EXPECT_FALSE(hub->attitude().value());
    ASSERT_FALSE(attitudes.empty());
    EXPECT_FALSE(attitudes.back());
}

TEST_F(MotionHubTest, ConnectReportCountsOnlyWithARecentSample)
{
    struct Case {
        double secondsSinceSample;
        bool connected;
    };
    // The limit is exclusive: a report 2.9 seconds after the last sample connects, one after 3
    // seconds does not.
    for (const Case c : {Case{2, true}, Case{2.9, true}, Case{3, false}, Case{5, false}}) {
        makeHub(Auth::authorized);
        hub->acquire();
        sample(1.0, 0);
        // The sample itself has connected the hub, so it is disconnected first to see what the
        // second report does alone.
        source->report(false);
        ASSERT_FALSE(hub->isConnected().value());
        loop.virtualClock().jumpWall(c.secondsSinceSample);
        source->report(true);
        EXPECT_EQ(hub->isConnected().value(), c.connected) << c.secondsSinceSample << " s after the sample";
        sample(2.0, 0);
        EXPECT_TRUE(hub->isConnected().value());
    }
}

TEST_F(MotionHubTest, SilenceIsALossBySilenceAfterMoreThanThreeSeconds)
{
    hub->acquire();
    sample(1.0, 0);
    std::vector<bool> silenceFlag;
    platform::AnyCancellable c = hub->isConnected().publisher().dropFirst().sink([&](const bool&) {
        silenceFlag.push_back(hub->lastLossWasSilence());
        EXPECT_FALSE(hub->lastLossWasRelease());
    });
    loop.advance(3.0); // ticks at 1, 2, 3 s: silence 3 s is not more than 3
    EXPECT_TRUE(hub->isConnected().value());
    // The tick at 4 seconds is the first to see a silence of more than 3.
    loop.advance(1.0);
    EXPECT_FALSE(hub->isConnected().value());
    EXPECT_FALSE(hub->attitude().value());
    EXPECT_EQ(silenceFlag, std::vector<bool>{true});
    EXPECT_FALSE(hub->lastLossWasSilence());
}

TEST_F(MotionHubTest, SilentStreamIsRenewedAtMostOncePerThirtySeconds)
{
    hub->acquire();
    sample(1.0, 0);
    loop.advance(10.0);
    EXPECT_EQ(source->restarts, 0); // silence 10 s is not more than 10
    // At 11 seconds the silence is over the limit and the stream is renewed.
    loop.advance(1.0);
    EXPECT_EQ(source->restarts, 1);
    loop.advance(30.0);
    // At 41 seconds the last renewal is exactly 30 seconds old, which is not yet enough; the tick
    // at 42 renews again.
    EXPECT_EQ(source->restarts, 1);
    loop.advance(1.0);
    EXPECT_EQ(source->restarts, 2);
}

TEST_F(MotionHubTest, WithoutAnySampleOnlyAConnectReportLeadsToARenewal)
{
    hub->acquire();
    loop.advance(60);
    EXPECT_EQ(source->restarts, 0); // neither reported connected nor ever live

    source->report(true); // at 60 s; silence is measured from the start of the hold
    // The report alone does not connect, as there is no sample to support it, but from now on the
    // heartbeat waits for data.
    EXPECT_FALSE(hub->isConnected().value());
    loop.advance(30);
    EXPECT_EQ(source->restarts, 0); // not within 30 s of the report
    loop.advance(1);
    EXPECT_EQ(source->restarts, 1);
}

TEST_F(MotionHubTest, SilenceInANewHoldIsMeasuredFromTheLastSampleOfTheEarlierOne)
{
    hub->acquire();
    sample(1.0, 0);
    hub->release();
    loop.advance(100);
    hub->acquire();
    // This flag belongs to the hold and starts again with it, whereas the time of the last sample
    // is kept across holds.
    EXPECT_FALSE(hub->hasSampledThisHold());
    source->report(true);
    EXPECT_FALSE(hub->isConnected().value()); // the last sample is 100 s old
    loop.advance(30);
    // The silence has long passed 10 seconds, but the report gets its 30 seconds first; the
    // renewal comes on the tick after that.
    EXPECT_EQ(source->restarts, 0);
    loop.advance(1);
    EXPECT_EQ(source->restarts, 1);
}

TEST_F(MotionHubTest, HeartbeatLogsTheRateEveryThirtyTicks)
{
    hub->acquire();
    double uptime = 1;
    for (int second = 0; second < 30; ++second) {
        for (int i = 0; i < 10; ++i)
            sample(uptime += 0.1, 0);
        loop.advance(1);
    }
    // 300 samples over 30 ticks give 10.0 a second. The pitch is kept out of the log.
    EXPECT_EQ(logCount("heartbeat rate=10.0Hz connected=true pitch=<private>"), 1u);
    loop.advance(29);
    EXPECT_EQ(log.messages("motion").size(), 1u);
    loop.advance(1);
    // The count started again after the first line, so 30 ticks without samples give 0.0, and the
    // silence has meanwhile ended the connection.
    EXPECT_EQ(logCount("heartbeat rate=0.0Hz connected=false pitch=<private>"), 1u);
}

TEST_F(MotionHubTest, RequestAccessOnlyWhileUndecidedAndNotAlreadyRequesting)
{
    for (Auth decided : {Auth::authorized, Auth::denied, Auth::restricted}) {
        makeHub(decided);
        hub->requestAccess();
        EXPECT_EQ(hub->users(), 0) << toString(decided);
        EXPECT_FALSE(hub->isRequestingAccess().value());
        EXPECT_FALSE(hub->wantsAccess());
    }

    makeHub(Auth::notDetermined);
    // A request holds the stream itself, which is why one user is expected although nobody called
    // acquire(). The second call must not add another.
    hub->requestAccess();
    hub->requestAccess();
    EXPECT_EQ(hub->users(), 1);
    EXPECT_EQ(source->starts, 1);
    EXPECT_TRUE(hub->isRequestingAccess().value());
    EXPECT_TRUE(hub->wantsAccess());
    EXPECT_EQ(logCount("motion access requested"), 1u);
}

TEST_F(MotionHubTest, PermissionGrantedDuringARequestEndsItAndRenewsTheStream)
{
    makeHub(Auth::notDetermined);
    hub->acquire(); // the engine
    hub->requestAccess();
    loop.advance(3);
    // The permission changes at the platform without a callback; the hub notices it on its next
    // tick.
    source->setPlatformAuthorization(Auth::authorized);
    loop.advance(1);
    EXPECT_EQ(hub->authorization().value(), Auth::authorized);
    EXPECT_FALSE(hub->isRequestingAccess().value());
    EXPECT_FALSE(hub->wantsAccess());
    // The request gives back its own hold and the engine's remains, so the running stream is
    // renewed with the new permission instead of being stopped.
    EXPECT_EQ(hub->users(), 1);
    EXPECT_EQ(source->restarts, 1);
    EXPECT_EQ(logCount("authorization authorized"), 1u);
}

TEST_F(MotionHubTest, UnansweredRequestGivesUpAfterThirtySecondsAndStillWantsAccess)
{
    makeHub(Auth::notDetermined);
    hub->requestAccess();
    loop.advance(30);
    EXPECT_TRUE(hub->isRequestingAccess().value());
    // 31 seconds is the first tick past the limit. Giving up returns the request's hold, and as it
    // was the last one the source and the heartbeat stop as well.
    loop.advance(1);
    EXPECT_FALSE(hub->isRequestingAccess().value());
    EXPECT_EQ(hub->users(), 0);
    EXPECT_FALSE(source->isRunning());
    EXPECT_TRUE(hub->wantsAccess());
    const std::size_t timers = loop.activeTimers();
    EXPECT_EQ(timers, 0u);
}

TEST_F(MotionHubTest, PermissionWithdrawnWhileConnectedIsALossWithoutFlags)
{
    hub->acquire();
    sample(1.0, 0);
    bool flagged = false;
    platform::AnyCancellable c = hub->isConnected().publisher().dropFirst().sink(
        [&](const bool&) { flagged = hub->lastLossWasRelease() || hub->lastLossWasSilence(); });
    source->setPlatformAuthorization(Auth::denied);
    // Reads the permission at once instead of waiting for the next heartbeat.
    hub->refreshAuthorization();
    EXPECT_EQ(hub->authorization().value(), Auth::denied);
    EXPECT_FALSE(hub->isConnected().value());
    EXPECT_FALSE(hub->attitude().value());
    // Neither release nor silence caused this loss, so a subscriber must not see either flag while
    // it is told.
    EXPECT_FALSE(flagged);
    EXPECT_TRUE(source->isRunning()); // kept running for its users
}

TEST_F(MotionHubTest, RestartStreamNeedsUsersAndPermission)
{
    // Permission is there but nobody holds the stream, so there is nothing to restart; further
    // down it is the other way round.
    hub->restartStream();
    EXPECT_EQ(source->restarts, 0);
    hub->acquire();
    hub->restartStream();
    EXPECT_EQ(source->restarts, 1);

    makeHub(Auth::denied);
    hub->acquire();
    hub->restartStream();
    EXPECT_EQ(source->restarts, 0);
}

TEST_F(MotionHubTest, CallbacksOfADestroyedHubDoNothing)
{
    hub->acquire();
    hub.reset();
    // The source is shared with the fixture and outlives the hub, so it can still call back.
    // Neither the sample, the report nor the heartbeat's time may reach the destroyed hub.
    source->emit(MotionSample{HeadAttitude{1, 2, 3}, loop.now(), 1.0});
    source->report(true);
    loop.advance(5);
    EXPECT_TRUE(delivered.empty());
}

} // namespace
} // namespace nulva
