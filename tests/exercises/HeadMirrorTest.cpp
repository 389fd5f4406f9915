/*
 * Follows a motion sample on its way to the pose a view shows: the saved baseline is subtracted,
 * the yaw centred, the angles clamped, then a throttle and a change gate decide whether it is
 * published. Most tests feed the mirror directly; those about subscriptions go through the
 * scripted source and the hub. The loop's clock stands still, so time passes by the uptime written
 * into the samples. Centre and last publication carry over from feed to feed, so their order
 * matters.
 */
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exercises/HeadMirror.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/CalibrationStore.h"
#include "posture/MotionHub.h"
#include "posture/MotionSource.h"

namespace nulva {
namespace {

class ScriptedSource final : public MotionSource {
public:
    const SampleHandler& onSample() const override { return m_onSample; }
    void setOnSample(SampleHandler handler) override { m_onSample = std::move(handler); }
    const ConnectionHandler& onConnectionChange() const override { return m_onConnection; }
    void setOnConnectionChange(ConnectionHandler handler) override { m_onConnection = std::move(handler); }
    MotionAuthorization authorization() const override { return MotionAuthorization::authorized; }
    void start() override {}
    void stop() override {}
    void restart() override {}
    MotionAuthorization refreshAuthorization() override { return MotionAuthorization::authorized; }

    // Runs the installed handler before returning, so a test can check the mirror on the next
    // line. Calling it with no handler set would throw, as an empty std::function does.
    void emit(const MotionSample& sample) { m_onSample(sample); }
    void connect(bool connected) { m_onConnection(connected); }

private:
    SampleHandler m_onSample;
    ConnectionHandler m_onConnection;
};

// The virtual uptime starts at 1000 s, well above the first throttle window.
class HeadMirrorTest : public ::testing::Test {
protected:
    MotionSample sample(double pitch, double roll, double yaw, double after)
    {
        return MotionSample{{pitch, roll, yaw}, loop.now(), start + after};
    }
    void feed(double pitch, double roll, double yaw, double after) { mirror.ingest(sample(pitch, roll, yaw, after)); }

    platform::VirtualRunLoop loop;
    platform::UserDefaults defaults;
    CalibrationStore calibration{defaults};
    std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
    MotionHub hub{source, 0.5};
    // Declared after the store and the hub it refers to, so it is destroyed before them.
    HeadMirror mirror{calibration, hub};
    const double start = loop.uptime();
};

// The first heading becomes the centre, so 123 - 123 shows as 0; roll has no such centre.
TEST_F(HeadMirrorTest, TheFirstSampleFacesForwardWhateverTheHeading)
{
    feed(0, 3, 123, 0);
    EXPECT_EQ(mirror.pose().value().yaw, 0);
    EXPECT_EQ(mirror.pose().value().roll, 3);
    EXPECT_EQ(mirror.lastPublish(), start);
}

TEST_F(HeadMirrorTest, ASampleWithinTheThrottleIsNotShownButMovesTheCentre)
{
    feed(0, 5, 0, 0);
    const double centre = *mirror.centering().center;
    // Too soon to be shown, yet the centre moves from 0 towards 60 by 60 * (1 - exp(-0.04 / 20)),
    // about 0.12. Leaving unshown samples out would tie the centring to the publishing rate.
    feed(0, 20, 60, 0.04);
    EXPECT_EQ(mirror.pose().value(), (HeadPose{0, 5, 0, 0, 0, std::nullopt}));
    EXPECT_NE(*mirror.centering().center, centre);
    EXPECT_EQ(mirror.lastPublish(), start);
}

struct Mapping {
    std::string name;
    std::optional<HeadAttitude> baseline;
    HeadAttitude sample;
    double pitch;
    double roll;
};

class HeadMirrorMapping : public HeadMirrorTest, public ::testing::WithParamInterface<Mapping> {};

TEST_P(HeadMirrorMapping, ClampsRelativeToTheBaseline)
{
    const auto& c = GetParam();
    // Saved after the fixture built the mirror, so a baseline has to reach a mirror that already
    // exists.
    if (c.baseline)
        calibration.save(*c.baseline);
    feed(c.sample.pitch, c.sample.roll, 0, 0);
    EXPECT_DOUBLE_EQ(mirror.pose().value().pitch, c.pitch);
    EXPECT_DOUBLE_EQ(mirror.pose().value().roll, c.roll);
}

// With a baseline the angles are sample minus baseline, then clamped: -50 - 10 = -60 stops at -50,
// 40 - 10 = 30 at 25, and 50 - 5 = 45 at 40. Without one, pitch stays 0 and roll is taken as
// measured.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadMirrorMapping,
    ::testing::Values(Mapping{"downWithin", HeadAttitude{10, 2, 0}, {-20, 2, 0}, -30, 0},
                      Mapping{"downBeyond", HeadAttitude{10, 2, 0}, {-50, 2, 0}, -50, 0},
                      Mapping{"upBeyond", HeadAttitude{10, 2, 0}, {40, 2, 0}, 25, 0},
                      Mapping{"rollFromBaseline", HeadAttitude{0, 5, 0}, {0, 50, 0}, 0, 40},
                      Mapping{"rollOtherWay", HeadAttitude{0, 5, 0}, {0, -40, 0}, 0, -40},
                      Mapping{"noBaselineNoNod", std::nullopt, {-35, 10, 0}, 0, 10},
                      Mapping{"noBaselineRollClamped", std::nullopt, {20, 55, 0}, 0, 40}),
    [](const auto& info) { return info.param.name; });

// In 0.06 s the centre moves by only about 0.3, so the offsets stay near 100 and -100 and both
// meet the limit.
TEST_F(HeadMirrorTest, YawIsClampedToSeventy)
{
    feed(0, 0, 0, 0);
    feed(0, 0, 100, 0.06);
    EXPECT_EQ(mirror.pose().value().yaw, 70);
    feed(0, 0, -100, 0.12);
    EXPECT_EQ(mirror.pose().value().yaw, -70);
}

TEST_F(HeadMirrorTest, AHeldHeadingFadesWithATwentySecondLag)
{
    feed(0, 0, 0, 0);
    for (int k = 1; k <= 200; ++k)
        feed(0, 0, 30, 0.1 * k);
    EXPECT_NEAR(mirror.pose().value().yaw, 30 * std::exp(-1.0), 0.2);
    for (int k = 201; k <= 600; ++k)
        feed(0, 0, 30, 0.1 * k);
    EXPECT_NEAR(mirror.pose().value().yaw, 30 * std::exp(-3.0), 0.2);
}

// Plain subtraction would give 358 degrees. The centre itself follows by about 0.006, hence the
// tolerance.
TEST_F(HeadMirrorTest, CrossingTheBackIsASmallTurn)
{
    feed(0, 0, 179, 0);
    feed(0, 0, -179, 0.06);
    EXPECT_NEAR(mirror.pose().value().yaw, 2, 0.01);
}

TEST_F(HeadMirrorTest, TheChangeGateKeepsTheLastPublicationTime)
{
    feed(0, 5, 0, 0);
    feed(0, 5.1, 0, 0.06);
    EXPECT_EQ(mirror.lastPublish(), start) << "a change under 0.2 degrees is not shown";
    feed(0, 9, 0, 0.07);
    EXPECT_EQ(mirror.pose().value().roll, 9) << "0.07 s after the last publication, not 0.01 s after the gate";
}

TEST_F(HeadMirrorTest, APoseWithTuckLiftOrRollIsReplacedByTheNextSample)
{
    double at = 0;
    // The angles equal those of the fed sample, so tuck, lift or shoulder roll alone must make the
    // poses differ. A shoulder roll of 0.0 counts as present.
    for (const HeadPose set : {HeadPose{0, 0, 0, 1, 0, std::nullopt}, HeadPose{0, 0, 0, 0, 1, std::nullopt},
                               HeadPose{0, 0, 0, 0, 0, 0.0}}) {
        feed(0, 0, 0, at);
        mirror.pose() = set;
        at += 0.06;
        feed(0, 0, 0, at);
        EXPECT_EQ(mirror.pose().value(), HeadPose::zero());
        EXPECT_EQ(mirror.lastPublish(), start + at);
        at += 0.06;
    }
    const double last = mirror.lastPublish();
    // This comes 0.12 s after the last publication, so the throttle is not what holds it back.
    feed(0, 0, 0, at + 0.06);
    EXPECT_EQ(mirror.lastPublish(), last) << "a plain pose that did not move stays";
}

TEST_F(HeadMirrorTest, EveryConnectionChangeStartsTheHeadingAfresh)
{
    source->emit(sample(0, 0, 40, 0));
    source->emit(sample(0, 0, 80, 0.1));
    EXPECT_GT(mirror.pose().value().yaw, 5) << "samples of the hub reach the mirror";
    source->connect(false);
    EXPECT_FALSE(mirror.centering().center);
    // Against the old centre near 40 this would show 70, the clamp; with the centre cleared, 150
    // becomes the new one.
    source->emit(sample(0, 0, 150, 0.2));
    EXPECT_EQ(mirror.pose().value().yaw, 0);
}

TEST_F(HeadMirrorTest, EarlierTimesDoNotMoveTheCentreAndBrokenSamplesAreIgnored)
{
    feed(0, 0, 10, 1);
    // A negative time step would turn the exponential round and push the centre away from the
    // heading.
    feed(0, 0, 50, 0.5);
    EXPECT_EQ(*mirror.centering().center, 10);
    // The yaw of 0 is valid here; the broken pitch must still discard the whole sample, or the
    // centre would leave 10.
    feed(std::nan(""), 0, 0, 2);
    feed(0, 0, std::nan(""), 2);
    EXPECT_EQ(*mirror.centering().center, 10);
    EXPECT_TRUE(std::isfinite(mirror.pose().value().yaw));
}

TEST_F(HeadMirrorTest, AMirrorGoneBeforeTheHubHearsNothing)
{
    const std::size_t samples = hub.samples().subscriberCount();
    const std::size_t connections = hub.isConnected().subscriberCount();
    auto shortLived = std::make_unique<HeadMirror>(calibration, hub);
    EXPECT_EQ(hub.samples().subscriberCount(), samples + 1);
    shortLived.reset();
    EXPECT_EQ(hub.samples().subscriberCount(), samples);
    EXPECT_EQ(hub.isConnected().subscriberCount(), connections);
    // A subscription left behind would call into the destroyed mirror here.
    source->emit(sample(0, 0, 10, 0));
    source->connect(false);
}

TEST(YawCentering, FollowsAlongTheShorterArc)
{
    YawCentering centering;
    EXPECT_EQ(centering.update(170, 0), 0);
    // The share of the remaining arc covered in 1 s, about 0.049. The short way from 170 to -170
    // is 20 degrees, so the centre moves to about 170.98 and 19.02 remain.
    const double a = 1 - std::exp(-1.0 / 20);
    EXPECT_NEAR(centering.update(-170, 1), 20 - a * 20, 1e-9);
    EXPECT_GT(*centering.center, 170) << "towards 180, not back through 0";
    EXPECT_NEAR(centering.update(-170, 1), 20 - a * 20, 1e-9) << "no time passed: no move";
}

// While a view shows the live head, the hub's reads stay prompt; a mirror that goes leaves none
// of its views behind.
TEST_F(HeadMirrorTest, AShownViewKeepsTheReadsPromptUntilItHides)
{
    hub.acquire();
    hub.relaxHold();
    ASSERT_TRUE(hub.isRelaxed());
    mirror.viewShown();
    mirror.viewShown();
    EXPECT_FALSE(hub.isRelaxed());
    mirror.viewHidden();
    EXPECT_FALSE(hub.isRelaxed()) << "one view still shows";
    mirror.viewHidden();
    mirror.viewHidden();
    EXPECT_TRUE(hub.isRelaxed());
    {
        HeadMirror shortLived{calibration, hub};
        shortLived.viewShown();
        EXPECT_FALSE(hub.isRelaxed());
    }
    EXPECT_TRUE(hub.isRelaxed());
    hub.release();
}

} // namespace
} // namespace nulva
