/*
 * Exercises head-pose calibration at two levels. First a capture is fed timed attitudes directly,
 * which pins down its stillness limits, averaging and time-out. Then a calibrator is wired to a
 * hub and store over a fake motion source: samples emitted by the source pass through the hub to
 * the calibrator, whose outcome shows up in its status, the store, the telemetry and the hub's
 * user count. Two clocks are involved: sample timestamps decide when a window is long enough,
 * while the virtual run loop fires the delayed checks and resets, so a test must advance that loop
 * itself. Delays are checked by bracketing, once just before and once just after they are due.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "FakeMotionSource.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/CalibrationCapture.h"
#include "posture/CalibrationStore.h"
#include "posture/Calibrator.h"
#include "posture/MotionHub.h"
#include "posture/TelemetrySink.h"

namespace nulva {

// GoogleTest finds this overload by argument-dependent lookup, so it has to sit directly in nulva;
// inside the unnamed namespace below it would not be found and failures would print raw bytes or a
// default form.
void PrintTo(const CalibrationStatus& status, std::ostream* os)
{
    *os << toString(status.kind());
    // Progress is read only while capturing and the failure only when failed, so no value is asked
    // of a status of another kind.
    if (status.kind() == CalibrationStatus::Case::capturing)
        *os << "(" << status.progress() << ")";
    if (status.kind() == CalibrationStatus::Case::failed)
        *os << "(" << toString(status.failure()) << ")";
}

namespace {

using Capture = CalibrationCapture;
using Failure = CalibrationStatus::Failure;

// ---- The capture on its own ----

struct Input {
    double time;
    double pitch;
    // The default lets pitch-only cases be written as {time, pitch}.
    double roll = 0;
};

// Feeds every input and returns the result of the last one.
Capture::Result feed(Capture& capture, const std::vector<Input>& inputs)
{
    // An empty input list yields Progress{0}, the same value a real first sample gives.
    Capture::Result result = Capture::Progress{0};
    for (const Input& in : inputs)
        result = capture.add(in.time, HeadAttitude{in.pitch, in.roll, 0});
    return result;
}

// Samples every 0.1 s from `from` (inclusive) for `count` samples; times are tenths so that
// they are exact where the window's edge matters.
std::vector<Input> still(int fromTenth, int count, double pitch = 0, double roll = 0)
{
    std::vector<Input> inputs;
    // Dividing a whole counter each time avoids the drift of adding 0.1 repeatedly. For example
    // still(0, 16) ends at exactly 1.5, and still(0, 15) stops one step short at 1.4.
    for (int i = 0; i < count; ++i)
        inputs.push_back({(fromTenth + i) / 10.0, pitch, roll});
    return inputs;
}

TEST(CalibrationCaptureTest, StillWindowSucceedsWhenItSpansAlmostOneAndAHalfSeconds)
{
    Capture capture;
    // Pitch wanders within 3 degrees and roll within 4.
    const double pitches[] = {1, 2.5, 4, 3, 1.5, 2, 3.9, 1.2, 2, 3, 4, 1, 2, 3, 2.2, 1.8, 2};
    const double rolls[] = {0, 4, 2, 1, 3, 0.5, 2, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3};
    std::vector<double> progress;
    Capture::Result last = Capture::Progress{0};
    int n = 0;
    // One sample more than needed is on offer, so a capture that finishes late leaves n at 16 or
    // 17 instead of 15. On leaving, n is the index of the sample that ended the capture.
    for (; n < 17; ++n) {
        last = capture.add(n / 10.0, HeadAttitude{pitches[n], rolls[n], 0});
        if (const auto* p = std::get_if<Capture::Progress>(&last))
            progress.push_back(p->value);
        else
            break;
    }
    // Sample 16 (t = 1.5 s) is the first whose window spans 1.425 s or more.
    ASSERT_EQ(n, 15);
    ASSERT_EQ(progress.size(), 15u);
    EXPECT_EQ(progress.front(), 0);
    // Progress is the window's span divided by 1.5 s, not by the slightly shorter span that is
    // enough to succeed. It therefore reaches about 0.933 at 1.4 s and the next sample gives Done
    // rather than a progress of 1.
    EXPECT_NEAR(progress[1], 0.1 / 1.5, 1e-12);
    EXPECT_NEAR(progress[14], 1.4 / 1.5, 1e-12);
    const auto* done = std::get_if<Capture::Done>(&last);
    ASSERT_NE(done, nullptr);
    double pitchSum = 0, rollSum = 0;
    // The finishing sample counts towards the mean, so indices 0 to 15 are summed and divided by
    // 16; index 16 was never fed.
    for (int i = 0; i <= 15; ++i) {
        pitchSum += pitches[i];
        rollSum += rolls[i];
    }
    EXPECT_DOUBLE_EQ(done->pitch, pitchSum / 16);
    EXPECT_DOUBLE_EQ(done->roll, rollSum / 16);
}

TEST(CalibrationCaptureTest, JudgesStillnessAndGazeAtTheirBoundaries)
{
    // Every ordered comparison with NaN is false, so a check that merely asks whether the range is
    // too large would let it pass as still. The two NaN cases require it to restart the window
    // instead.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        Capture::Result expected;
    };
    // Most cases put 15 still samples at 0 to 1.4 s, too short to finish, so the one appended at
    // 1.5 s alone decides the outcome.
    auto withLast = [](std::vector<Input> inputs, Input last) {
        inputs.push_back(last);
        return inputs;
    };
    // Results are compared exactly. The expected means are small whole sums over 16, which binary
    // floating point holds without error: (150 + 13) / 16 is 10.1875 and (15 * -2 + 2) / 16 is
    // -1.75.
    const std::vector<Case> cases = {
        {"pitch range of exactly 3 is still", withLast(still(0, 15, 10), {1.5, 13}), Capture::Done{(150 + 13) / 16.0, 0}},
        {"roll range of exactly 4 is still", withLast(still(0, 15, 0, -2), {1.5, 0, 2}), Capture::Done{0, -28 / 16.0}},
        {"pitch range above 3 is movement", withLast(still(0, 15, 10), {1.5, 13.01}), Capture::Progress{0}},
        {"roll range above 4 is movement", withLast(still(0, 15, 0, 0), {1.5, 0, -4.01}), Capture::Progress{0}},
        {"a pitch that is not a number is movement", withLast(still(0, 15), {1.5, nan}), Capture::Progress{0}},
        {"a roll that is not a number is movement", withLast(still(0, 15), {1.5, 0, nan}), Capture::Progress{0}},
        {"mean pitch of -28 is accepted", still(0, 16, -28), Capture::Done{-28, 0}},
        {"mean pitch below -28 is looking down", still(0, 16, -28.01), Capture::Failure::lookingDown},
        {"continuous movement fails at 6 s", [] {
             // Pitch jumps between 0 and 5 on each sample, beyond the 3 degree limit, so the
             // window restarts every time until the sample at 6.0 s ends the attempt.
             std::vector<Input> v;
             for (int i = 0; i <= 60; ++i)
                 v.push_back({i / 10.0, (i % 2) * 5.0});
             return v;
         }(),
            Capture::Failure::moving},
        {"a window still short of its span at 6 s times out", [] {
             // The last jump, back to 0, is at 5.0 s. By 6.0 s the still window spans only 1.0 s,
             // so standing still at the end does not save the capture.
             std::vector<Input> v;
             for (int i = 0; i <= 50; ++i)
                 v.push_back({i / 10.0, (i % 2) * 5.0});
             for (int i = 51; i <= 60; ++i)
                 v.push_back({i / 10.0, 0});
             return v;
         }(),
            Capture::Failure::moving},
        {"a window completing at 6 s is not timed out", [] {
             // The sample at 4.5 s (i = 45, pitch 5) restarts the window, and the one at 6.0 s
             // matches it, giving a span of 1.5 s. Completion must be judged before the time-out,
             // and two samples are enough since only the span counts.
             std::vector<Input> v;
             for (int i = 0; i <= 45; ++i)
                 v.push_back({i / 10.0, (i % 2) * 5.0});
             v.push_back({6.0, 5});
             return v;
         }(),
            Capture::Done{5, 0}},
    };
    for (const Case& c : cases) {
        // A capture keeps its window and its starting time between samples, so each case needs its
        // own.
        Capture capture;
        const Capture::Result result = feed(capture, c.inputs);
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

TEST(CalibrationCaptureTest, MovementRestartsTheWindowAtTheMovingSample)
{
    Capture capture;
    feed(capture, still(0, 10, 0)); // 0 ... 0.9 s
    EXPECT_EQ(capture.add(1.0, HeadAttitude{3.5, 0, 0}), Capture::Result(Capture::Progress{0}));
    // The sample that broke the stillness is kept as the first of the new window; the ten before
    // it are dropped.
    ASSERT_EQ(capture.samples().size(), 1u);
    EXPECT_EQ(capture.samples().front().time, 1.0);

    // Another 1.425 s of stillness around the new pitch are needed.
    const Capture::Result before = feed(capture, still(11, 14, 3.5)); // up to 2.4 s
    // From 1.0 to 2.4 s is 1.4 s, still too short; the sample at 2.5 s completes it. A mean of
    // exactly 3.5 also shows that none of the earlier zeros were averaged in.
    EXPECT_TRUE(std::holds_alternative<Capture::Progress>(before));
    EXPECT_EQ(capture.add(2.5, HeadAttitude{3.5, 0, 0}), Capture::Result(Capture::Done{3.5, 0}));
}

// ---- The calibrator against the hub and the store ----

class RecordingTelemetry final : public TelemetrySink {
public:
    void track(const std::string& name, const Properties& properties) override
    {
        events.push_back(name);
        EXPECT_TRUE(properties.empty());
    }
    std::vector<std::string> events;
};

// Members are built in declaration order and destroyed in reverse. The loop therefore outlives
// everything that schedules on it, the hub and store outlive the calibrator, and the subscriptions
// end before the calibrator does.
class CalibratorTest : public testing::Test {
protected:
    CalibratorTest()
        : source(std::make_shared<FakeMotionSource>())
        , hub(source, 0.5)
        , store(defaults)
        , calibrator(hub, store, &telemetry)
    {
        calibrator.status().sink([this](const CalibrationStatus& s) { statuses.push_back(s); }).store(subs);
        store.selectDevice("Pods");
        // Drops whatever was delivered during set-up, so a test sees only the statuses its own
        // steps cause.
        statuses.clear();
    }

    // Sensor time in exact tenths, so that the window's edge is where the test says.
    void sample(double pitch, double roll = 0)
    {
        // Sensor time advances by a tenth per sample, not with the loop: the third sample carries
        // 10.2 however long the loop ran in between.
        source->emit(MotionSample{HeadAttitude{pitch, roll, 0}, loop.now(), 10 + m_tick / 10.0});
        ++m_tick;
    }

    // Samples every 0.1 s of virtual time.
    void holdStill(int count, double pitch = 0, double roll = 0)
    {
        // The loop advances after each sample, including the last, so on return it stands 0.1 s
        // past the final sample. Later waits have to count that tenth.
        for (int i = 0; i < count; ++i) {
            sample(pitch, roll);
            loop.advance(0.1);
        }
    }

    CalibrationStatus status() const { return calibrator.status().value(); }

    platform::VirtualRunLoop loop;
    platform::CapturingLogSink log;
    platform::UserDefaults defaults;
    std::shared_ptr<FakeMotionSource> source;
    MotionHub hub;
    CalibrationStore store;
    RecordingTelemetry telemetry;
    Calibrator calibrator;
    std::vector<platform::AnyCancellable> subs;
    std::vector<CalibrationStatus> statuses;

private:
    int m_tick = 0;
};

TEST_F(CalibratorTest, SuccessfulCaptureIsStoredReportedAndReturnsToIdle)
{
    std::vector<HeadAttitude> manual;
    platform::AnyCancellable c = store.manualCalibration().sink([&](const HeadAttitude& a) { manual.push_back(a); });

    calibrator.start();
    EXPECT_EQ(status(), CalibrationStatus::capturing(0));
    EXPECT_EQ(hub.users(), 1);
    holdStill(16, -5, 2);

    EXPECT_EQ(status(), CalibrationStatus::succeeded());
    EXPECT_EQ(manual, std::vector<HeadAttitude>{(HeadAttitude{-5, 2, 0})});
    EXPECT_EQ(*store.baseline().value(), (HeadAttitude{-5, 2, 0}));
    EXPECT_EQ(telemetry.events, std::vector<std::string>{"calibrate"});
    EXPECT_EQ(hub.users(), 0);
    // The calibrator held the only user: the stream is off and no head is shown.
    EXPECT_FALSE(hub.isConnected().value());
    EXPECT_FALSE(hub.attitude().value());

    // One progress per sample, a moment of idle inside the finish, then the result.
    ASSERT_GE(statuses.size(), 18u);
    EXPECT_EQ(statuses[statuses.size() - 2], CalibrationStatus::idle());
    loop.advance(2.3); // 2.4 s since the finish
    EXPECT_EQ(status(), CalibrationStatus::succeeded());
    // Now 2.6 s after the finish, so the return to idle is held between 2.4 and 2.6 s.
    loop.advance(0.2);
    EXPECT_EQ(status(), CalibrationStatus::idle());
}

TEST_F(CalibratorTest, RefusalsStoreNothingAndReturnToIdleAfterFourSeconds)
{
    struct Case {
        const char* name;
        MotionAuthorization authorization;
        double pitch;
        bool moving;
        CalibrationStatus expected;
    };
    const std::vector<Case> cases = {
        {"not authorised", MotionAuthorization::denied, 0, false, CalibrationStatus::failed(Failure::noAirPods)},
        {"looking down", MotionAuthorization::authorized, -40, false, CalibrationStatus::failed(Failure::lookingDown)},
        {"moving", MotionAuthorization::authorized, 0, true, CalibrationStatus::failed(Failure::moving)},
    };
    for (const Case& c : cases) {
        platform::UserDefaults freshDefaults;
        auto freshSource = std::make_shared<FakeMotionSource>();
        freshSource->setAuthorization(c.authorization);
        MotionHub freshHub(freshSource, 0.5);
        CalibrationStore freshStore(freshDefaults);
        Calibrator freshCalibrator(freshHub, freshStore, &telemetry);
        // The telemetry belongs to the fixture and is shared by all cases, unlike the hub, store
        // and calibrator built afresh here.
        telemetry.events.clear();

        freshCalibrator.start();
        double uptime = 0;
        // Seventy samples cover 7 s, enough for the 6 s movement limit. When authorisation is
        // denied, start has already failed and the body never runs.
        for (int i = 0; i < 70 && freshCalibrator.status().value().isCapturing(); ++i) {
            const double pitch = c.moving ? (i % 2) * 40.0 : c.pitch;
            freshSource->emit(MotionSample{HeadAttitude{pitch, 0, 0}, loop.now(), uptime += 0.1});
            loop.advance(0.1);
        }
        EXPECT_EQ(freshCalibrator.status().value(), c.expected) << c.name;
        EXPECT_EQ(freshHub.users(), 0) << c.name;
        // Without authorisation the source must not even be started.
        EXPECT_EQ(freshSource->starts, c.authorization == MotionAuthorization::authorized ? 1 : 0) << c.name;
        EXPECT_FALSE(freshStore.baseline().value()) << c.name;
        EXPECT_TRUE(telemetry.events.empty()) << c.name;
        // After a failure on a sample, the loop above has already moved on 0.1 s, so these two
        // waits reach 3.8 and 4.2 s. The denied case skipped that step and reaches 3.7 and 4.1 s.
        // Both bracket the 4 s delay.
        loop.advance(3.7);
        EXPECT_EQ(freshCalibrator.status().value(), c.expected) << c.name;
        loop.advance(0.4);
        EXPECT_EQ(freshCalibrator.status().value(), CalibrationStatus::idle()) << c.name;
    }
}

TEST_F(CalibratorTest, NoHeadphonesAfterTwoSecondsFailsTheCapture)
{
    calibrator.start();
    loop.advance(1.9);
    EXPECT_TRUE(status().isCapturing());
    loop.advance(0.2);
    EXPECT_EQ(status(), CalibrationStatus::failed(Failure::noAirPods));
    EXPECT_EQ(hub.users(), 0);
}

TEST_F(CalibratorTest, ConnectedHeadphonesPassTheTwoSecondCheck)
{
    calibrator.start();
    // A single sample is enough to count as connected, and cannot complete a window by itself.
    sample(0);
    loop.advance(2.5);
    EXPECT_TRUE(status().isCapturing());
}

// The two-second check belongs to its own capture: one left over from a cancelled attempt
// must not fail a fresh capture whose stream has only just started again.
TEST_F(CalibratorTest, AnEarlierCapturesCheckCannotFailANewOne)
{
    calibrator.start();
    loop.advance(1.5);
    calibrator.cancel();
    EXPECT_EQ(status(), CalibrationStatus::idle());
    calibrator.start();
    loop.advance(0.6); // the first capture's check would run here
    EXPECT_TRUE(status().isCapturing());
    // 1.9 s after the second start, so its own check is not due yet.
    loop.advance(1.3);
    EXPECT_TRUE(status().isCapturing());
    loop.advance(0.2); // past 2.0 s after the second start
    EXPECT_EQ(status(), CalibrationStatus::failed(Failure::noAirPods));
}

// A new start cancels the pending return to idle of the previous attempt, which would
// otherwise show idle in the middle of the new capture.
TEST_F(CalibratorTest, ANewStartCancelsThePendingReturnToIdle)
{
    calibrator.start();
    loop.advance(2.1); // fails: no headphones; idle due 4 s later
    ASSERT_EQ(status(), CalibrationStatus::failed(Failure::noAirPods));
    loop.advance(1.0);

    // This starts at 3.1 s, while the old reset is due at about 6.0 s. The 35 samples below run to
    // 6.6 s, past that moment but only 3.5 s into the new capture, short of its own 6 s limit.
    calibrator.start();
    statuses.clear();
    // Restless samples (the hub's smoothing evens out small swings) through the time the
    // old reset was due: the capture goes on.
    for (int i = 0; i < 35; ++i) {
        sample((i % 2) * 40.0);
        loop.advance(0.1);
    }
    // Without this, an empty list would let the loop below pass having checked nothing.
    ASSERT_FALSE(statuses.empty());
    for (const CalibrationStatus& s : statuses)
        EXPECT_TRUE(s.isCapturing()) << testing::PrintToString(s);
}

TEST_F(CalibratorTest, CancelEndsOnlyARunningCapture)
{
    calibrator.cancel(); // nothing runs
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(source->stops, 0);

    calibrator.start();
    holdStill(3);
    calibrator.cancel();
    EXPECT_EQ(status(), CalibrationStatus::idle());
    EXPECT_EQ(hub.users(), 0);

    calibrator.start();
    holdStill(16);
    ASSERT_EQ(status(), CalibrationStatus::succeeded());
    statuses.clear();
    // Success is already settled, so cancelling neither reports anything nor removes the scheduled
    // return to idle, which the wait below confirms.
    calibrator.cancel();
    EXPECT_TRUE(statuses.empty());
    loop.advance(2.5);
    EXPECT_EQ(status(), CalibrationStatus::idle());
}

TEST_F(CalibratorTest, StartingTwiceReleasesTheFirstCaptureBeforeTheSecondAcquires)
{
    calibrator.start();
    calibrator.start();
    // Released to no user (the source stops) before the second capture acquired it again.
    EXPECT_EQ(hub.users(), 1);
    // Had the second capture acquired the hub before the first let go, the source would have run
    // on, with one start and no stop.
    EXPECT_EQ(source->starts, 2);
    EXPECT_EQ(source->stops, 1);
    calibrator.cancel();
    EXPECT_EQ(hub.users(), 0);
}

TEST_F(CalibratorTest, DestroyedCalibratorGivesTheStreamBackAndIgnoresItsTimers)
{
    {
        Calibrator other(hub, store);
        other.start();
        EXPECT_EQ(hub.users(), 1);
    }
    EXPECT_EQ(hub.users(), 0);
    // Five seconds passes the two-second check the destroyed calibrator had scheduled, and the
    // sample follows. Nothing is expected here: a callback still tied to the dead object would run
    // at this point.
    loop.advance(5);
    sample(0);
}

} // namespace
} // namespace nulva
