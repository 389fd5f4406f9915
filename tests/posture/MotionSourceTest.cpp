/*
 * Drives an AirPodsMotionSource against a fake motion manager, with a virtual run loop as the
 * clock and main loop and a capturing sink for log lines. The fixture's callbacks put samples and
 * connection changes into one list, so tests can check content as well as relative order. Motion
 * and errors are handled inside the emit call, while connection reports wait until the loop is
 * drained. A test therefore starts the source, emits through the manager, drains the loop where a
 * connection is involved, and then reads the list, the log and the manager's counters.
 */
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/motion/FakeHeadphoneMotionManager.h"
#include "posture/AirPodsMotionSource.h"

namespace nulva {
namespace {

using platform::DeviceMotion;

class MotionSourceTest : public testing::Test {
protected:
    // What the source handed on, in order: a sample or a connection change.
    using Event = std::variant<MotionSample, bool>;

    // Raw status 3 maps to authorized, so a test begins with permission unless it calls makeSource
    // again.
    void SetUp() override { makeSource(3); }

    // May be called again within a test to start from another permission. It replaces the manager
    // and the source, but keeps the events and log lines gathered so far.
    void makeSource(int rawStatus)
    {
        manager = std::make_shared<platform::FakeHeadphoneMotionManager>(rawStatus);
        source = std::make_unique<AirPodsMotionSource>(manager);
        // The permission is read inside the callback because a check after the emit could not tell
        // whether the source refreshed it before or after handing on the sample.
        source->setOnSample([this](const MotionSample& sample) {
            events.emplace_back(sample);
            authorizationAtSample = source->authorization();
        });
        source->setOnConnectionChange([this](bool connected) {
            events.emplace_back(connected);
            connectionOnMainThread = platform::RunLoop::main().isMainThread();
        });
    }

    std::vector<MotionSample> samples() const
    {
        std::vector<MotionSample> result;
        for (const Event& e : events) {
            if (const auto* sample = std::get_if<MotionSample>(&e))
                result.push_back(*sample);
        }
        return result;
    }

    std::vector<bool> connectionChanges() const
    {
        std::vector<bool> result;
        for (const Event& e : events) {
            if (const auto* connected = std::get_if<bool>(&e))
                result.push_back(*connected);
        }
        return result;
    }

    // Text, level, category and subsystem must all match, so a line with the right words at
    // another level counts as missing.
    std::size_t errorLines(const std::string& message) const
    {
        std::size_t n = 0;
        for (const auto& entry : log.entries()) {
            if (entry.message == message && entry.level == platform::LogLevel::error && entry.category == "motion"
                && entry.subsystem == "studio.quorvale.Nulva")
                ++n;
        }
        return n;
    }

    // The loop and the log come before the manager and the source because members are destroyed in
    // reverse order, so both are still there when the source goes.
    platform::VirtualRunLoop loop;
    platform::CapturingLogSink log;
    std::shared_ptr<platform::FakeHeadphoneMotionManager> manager;
    std::unique_ptr<AirPodsMotionSource> source;
    std::vector<Event> events;
    // Empty until a sample arrives. An empty optional equals no status, so a comparison also fails
    // when no sample was delivered.
    std::optional<MotionAuthorization> authorizationAtSample;
    bool connectionOnMainThread = false;
};

// Each raw value is tried on both paths, at construction and through a refresh. Values outside 0
// to 3, here 4 and -1, fall back to notDetermined.
TEST_F(MotionSourceTest, AuthorizationIsMappedByName)
{
    struct Case {
        int raw;
        MotionAuthorization expected;
    };
    const std::vector<Case> cases = {
        {0, MotionAuthorization::notDetermined},
        {1, MotionAuthorization::restricted},
        {2, MotionAuthorization::denied},
        {3, MotionAuthorization::authorized},
        {4, MotionAuthorization::notDetermined},
        {-1, MotionAuthorization::notDetermined},
    };
    for (const Case& c : cases) {
        makeSource(c.raw);
        EXPECT_EQ(source->authorization(), c.expected) << "at construction, raw " << c.raw;
        // Starting over from authorized means the refresh has to change the value for every raw
        // status but 3, rather than repeat what construction already read.
        makeSource(3);
        manager->setAuthorizationStatus(c.raw);
        EXPECT_EQ(source->refreshAuthorization(), c.expected) << "refreshed, raw " << c.raw;
        EXPECT_EQ(source->authorization(), c.expected);
    }
    EXPECT_EQ(toString(MotionAuthorization::restricted), "restricted");
    EXPECT_EQ(toString(MotionAuthorization::notDetermined), "notDetermined");
}

// The manager reports radians: 0.5 times 180/pi is the 28.64... expected for pitch.
TEST_F(MotionSourceTest, UpdatesBecomeSamplesInDegrees)
{
    source->start();
    // Moves the clock off its starting point, so a date remembered from start() would not match
    // the one expected below.
    loop.advance(3);
    ASSERT_TRUE(manager->emitMotion({0.5, -0.25, 3.0, 1234.5}));

    const auto received = samples();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_DOUBLE_EQ(received[0].attitude.pitch, 28.64788975654116);
    EXPECT_DOUBLE_EQ(received[0].attitude.roll, -14.32394487827058);
    EXPECT_DOUBLE_EQ(received[0].attitude.yaw, 171.88733853924697);
    EXPECT_EQ(received[0].uptime, 1234.5) << "the sensor's time stamp, not the loop's";
    EXPECT_EQ(received[0].date, loop.now()) << "the wall clock when handled";
}

TEST_F(MotionSourceTest, StartIsIdempotentAndStopUndoesIt)
{
    // The second call must leave every counter at 1, which shows that it neither reassigns the
    // delegate nor renews the stream.
    source->start();
    source->start();
    EXPECT_TRUE(source->isRunning());
    EXPECT_EQ(manager->delegateAssignments(), 1);
    EXPECT_NE(manager->delegate(), nullptr);
    EXPECT_EQ(manager->connectionUpdateStarts(), 1);
    EXPECT_EQ(manager->streamStarts(), 1);
    EXPECT_EQ(log.count("airpods source started, available=true"), 1u);

    source->stop();
    source->stop();
    EXPECT_FALSE(source->isRunning());
    EXPECT_FALSE(manager->isStreaming());
    EXPECT_FALSE(manager->isReceivingConnectionUpdates());
    EXPECT_EQ(manager->delegate(), nullptr);
    EXPECT_EQ(log.count("airpods source stopped"), 1u);

    source->restart();
    EXPECT_FALSE(manager->isStreaming()) << "restart does nothing while stopped";
    EXPECT_EQ(log.count("airpods stream restarted"), 0u);
}

// Availability does not gate the start: the flag ends up in the log line and the stream is
// requested all the same.
TEST_F(MotionSourceTest, UnavailableMotionIsOnlyLogged)
{
    manager->setDeviceMotionAvailable(false);
    source->start();
    EXPECT_TRUE(log.contains("airpods source started, available=false"));
    EXPECT_TRUE(manager->isStreaming());
}

TEST_F(MotionSourceTest, RestartRenewsOnlyTheStream)
{
    source->start();
    source->restart();
    EXPECT_EQ(log.count("airpods stream restarted"), 1u);
    EXPECT_EQ(manager->streamStarts(), 2);
    // One stop comes from start() and one from restart(), since a stop is counted even when no
    // stream was running yet.
    EXPECT_EQ(manager->streamStops(), 2) << "each stream start stops the previous one first";
    EXPECT_EQ(manager->connectionUpdateStarts(), 1);
    EXPECT_EQ(manager->connectionUpdateStops(), 0);
    EXPECT_TRUE(manager->isStreaming());
}

TEST_F(MotionSourceTest, StreamErrorsAreLoggedAtMostEveryTenSeconds)
{
    source->start();
    struct Step {
        double secondsLater;
        std::size_t linesSoFar;
    };
    // Errors at 0, 5, 11, 21 and 21.5 s: logged when more than 10 s after the last logged one.
    const std::vector<Step> steps = {{0, 1}, {5, 1}, {6, 2}, {10, 2}, {0.5, 3}};
    // The limit runs from the last logged line, not the last error: at 11 s the previous error is
    // only 6 s old, yet the last line is 11 s old, so it is logged. At 21 s exactly 10 s have
    // passed, which is not enough.
    for (const Step& step : steps) {
        loop.advance(step.secondsLater);
        manager->emitError("headphones busy");
        EXPECT_EQ(errorLines("motion error: headphones busy"), step.linesSoFar) << "at " << loop.uptime();
    }
    EXPECT_TRUE(samples().empty());
}

TEST_F(MotionSourceTest, AnErrorRereadsThePermissionAndDropsTheMotion)
{
    source->start();
    manager->setAuthorizationStatus(2);
    // Carries a motion and an error together, and the error wins. It is also what makes the source
    // notice the status set on the line above.
    manager->emitUpdate(DeviceMotion{0.1, 0.1, 0.1, 10}, std::string("denied"));
    EXPECT_EQ(source->authorization(), MotionAuthorization::denied);
    EXPECT_TRUE(samples().empty());

    // An update with neither motion nor error is ignored.
    manager->emitUpdate(std::nullopt, std::nullopt);
    EXPECT_TRUE(samples().empty());
}

TEST_F(MotionSourceTest, FirstSampleAfterNoPermissionRereadsItFirst)
{
    // Permission is undecided at the start and granted while the source runs, so the source can
    // learn of it only by reading again when motion arrives.
    makeSource(0);
    source->start();
    manager->setAuthorizationStatus(3);
    manager->emitMotion({0, 0, 0, 10});
    EXPECT_EQ(authorizationAtSample, MotionAuthorization::authorized);

    const int reads = manager->authorizationReads();
    manager->emitMotion({0, 0, 0, 10.1});
    EXPECT_EQ(manager->authorizationReads(), reads) << "no re-read while authorized";
}

TEST_F(MotionSourceTest, NonFiniteSamplesAreRefusedAndLoggedSparingly)
{
    source->start();
    const double nan = std::nan("");
    // Each entry spoils one field, the time stamp included. The last one shows that the check must
    // cover the converted angles: 1e308 radians is finite, but multiplying by about 57.3 exceeds
    // the range of a double.
    const std::vector<DeviceMotion> bad = {
        {nan, 0, 0, 10},
        {0, INFINITY, 0, 10},
        {0, 0, -INFINITY, 10},
        {0, 0, 0, nan},
        {0, 0, 0, INFINITY},
        {1e308, 0, 0, 10}, // finite radians, infinite degrees
    };
    // The loop's clock stands still here, so six refusals fall at the same moment and only the
    // first is logged.
    for (const DeviceMotion& motion : bad)
        manager->emitMotion(motion);
    EXPECT_TRUE(samples().empty());
    EXPECT_EQ(errorLines("motion sample refused: not finite"), 1u);

    loop.advance(10);
    manager->emitMotion(bad[0]);
    EXPECT_EQ(errorLines("motion sample refused: not finite"), 1u) << "exactly 10 s later";
    // Now 10.5 s after the last logged refusal, which is past the limit. The suppressed one at 10
    // s did not restart the count.
    loop.advance(0.5);
    manager->emitMotion(bad[0]);
    EXPECT_EQ(errorLines("motion sample refused: not finite"), 2u);

    // Refusals and stream errors keep separate limits.
    manager->emitError("lost");
    EXPECT_EQ(errorLines("motion error: lost"), 1u);

    // Earlier refusals do not block the source; the next finite sample passes.
    manager->emitMotion({0.1, 0.2, 0.3, 11});
    EXPECT_EQ(samples().size(), 1u);
}

TEST_F(MotionSourceTest, ConnectionReportsHopToTheMainLoop)
{
    source->start();
    manager->reportConnected();
    manager->emitMotion({0, 0, 0, 10}); // already queued on the main loop in real life
    // The report is only queued at this point, while the sample emitted after it has already been
    // delivered.
    EXPECT_TRUE(connectionChanges().empty());
    EXPECT_FALSE(log.contains("AirPods connected"));

    loop.drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<MotionSample>(events[0])) << "the sample came first";
    EXPECT_EQ(connectionChanges(), std::vector<bool>{true});
    EXPECT_TRUE(log.contains("AirPods connected"));
    // One start comes from start() and one from the connect. The count stays at 2 after the
    // disconnect below.
    EXPECT_EQ(manager->streamStarts(), 2) << "a connect starts a fresh stream";

    manager->reportDisconnected();
    loop.drain();
    EXPECT_EQ(connectionChanges(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(log.contains("AirPods disconnected"));
    EXPECT_TRUE(manager->isStreaming()) << "a disconnect leaves the stream running";
    EXPECT_EQ(manager->streamStarts(), 2);
}

TEST_F(MotionSourceTest, ReportsFromAnotherThreadAreHandledOnTheMainThread)
{
    source->start();
    std::thread platformThread([this] { manager->reportConnected(); });
    // Joining first ensures the report has been made before the checks, and keeps the two threads
    // from touching the fixture at the same time.
    platformThread.join();
    EXPECT_TRUE(connectionChanges().empty());
    loop.drain();
    EXPECT_EQ(connectionChanges(), std::vector<bool>{true});
    EXPECT_TRUE(connectionOnMainThread);
}

// A report queued before stop() is still logged and handed on. Only the fresh stream that a
// connect normally brings depends on the source running.
TEST_F(MotionSourceTest, ConnectHandledAfterStopStartsNoStream)
{
    source->start();
    manager->reportConnected();
    source->stop();
    // Taken after the stop, so any difference later can come only from handling the queued report.
    const int starts = manager->streamStarts();

    loop.drain();
    EXPECT_TRUE(log.contains("AirPods connected"));
    EXPECT_EQ(connectionChanges(), std::vector<bool>{true});
    EXPECT_EQ(manager->streamStarts(), starts);
    EXPECT_FALSE(manager->isStreaming());
}

TEST_F(MotionSourceTest, NothingReachesASourceThatIsGone)
{
    source->start();
    manager->reportConnected();
    // A copy of the handler outlives the source, as if the platform still held it. Calling it
    // later with a sample and with an error must have no effect.
    const auto staleHandler = manager->lastHandler();
    source.reset();
    EXPECT_EQ(manager->delegate(), nullptr);
    EXPECT_FALSE(manager->isStreaming());

    // Removes the lines written while the source was alive, so whatever appears afterwards would
    // come from the queued report or the stale handler.
    log.clear();
    loop.drain();
    staleHandler(DeviceMotion{0, 0, 0, 10}, std::nullopt);
    staleHandler(std::nullopt, std::string("late error"));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(log.entries().empty());
}

} // namespace
} // namespace nulva
