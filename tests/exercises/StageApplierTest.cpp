/*
 * Checks how a stage is turned into calls on the rig that shows the head. A recording rig writes
 * the calls down as text, and a table of cases compares them with the exact list one update should
 * cause, so an extra call or another order fails. The applier remembers what it last showed, which
 * is why a case can apply a previous stage first. The last tests put a real head rig behind the
 * applier and run its scene on a virtual clock, to see where the head is drawn.
 */
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "exercises/CoachTurn.h"
#include "exercises/HeadRig.h"
#include "exercises/HeadRigStage.h"
#include "exercises/StageApplier.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/scene/Node.h"

namespace nulva {
namespace {

using test::radians;

const char* tintName(HeadTint tint)
{
    switch (tint) {
    case HeadTint::upright:
        return "upright";
    case HeadTint::drifting:
        return "drifting";
    case HeadTint::slouching:
        return "slouching";
    case HeadTint::idle:
        return "idle";
    }
    return "?";
}

// Writes down every call, in order.
class RecordingRig final : public StageRig {
public:
    void setView(HeadCamera view) override { calls.push_back(std::string("view ") + cameraName(view)); }
    double placeCamera() override
    {
        calls.push_back("place");
        return 0;
    }
    // Turns are kept but not written down, so they do not appear in the expected lists.
    double turn() const override { return m_turn; }
    void setTurn(double radians) override { m_turn = radians; }
    void setTint(HeadTint tint, bool isDark, bool isFaded, bool animated) override
    {
        calls.push_back(platform::strprintf("tint %s%s%s%s", tintName(tint), isDark ? " dark" : "", isFaded ? " faded" : "",
                                            animated ? " animated" : ""));
    }
    void setBackdrop(HeadBackdrop backdrop, bool isDark) override
    {
        calls.push_back(platform::strprintf("backdrop %d%s", int(backdrop), isDark ? " dark" : ""));
    }
    void setBreathing(bool on) override { calls.push_back(on ? "breathe" : "still"); }
    void play(const std::vector<CoachMove>& moves) override
    {
        calls.push_back(platform::strprintf("play %zu", moves.size()));
    }
    void stopDemo() override { calls.push_back("stop"); }
    void showPose(const HeadPose& pose, double duration) override
    {
        calls.push_back(platform::strprintf("pose %.1f %.1f %.1f in %.2f", pose.pitch, pose.roll, pose.yaw, duration));
    }

    std::vector<std::string> calls;

private:
    double m_turn = 0;
};

// The stage the cases build on: front camera, head upright unless a pitch is given. The smoothing
// comes back as the glide time, "in 0.45", in the expected pose calls.
HeadStage rest(double pitch = 0)
{
    HeadStage stage;
    stage.pose.pitch = pitch;
    stage.camera = HeadCamera::front;
    stage.backdrop = HeadBackdrop::elevated;
    stage.smoothing = 0.45;
    return stage;
}

// To 40 degrees and back, the longer hold at the turn.
const std::vector<CoachMove> turnDemo{test::yawMove(40, 1.1, 1.8), test::yawMove(0, 0.9, 0.6)};

HeadStage demo(std::vector<CoachMove> moves = turnDemo)
{
    HeadStage stage = rest();
    stage.demo = std::move(moves);
    return stage;
}

struct ApplyCase {
    std::string name;
    std::optional<HeadStage> previous;
    HeadStage stage;
    bool force = false;
    bool reduceMotion = false;
    std::vector<std::string> calls;
};

// GoogleTest finds this by argument-dependent lookup and shows a case by its name in failures, not
// as raw bytes.
void PrintTo(const ApplyCase& c, std::ostream* out)
{
    *out << c.name;
}

class StageApplierRules : public ::testing::TestWithParam<ApplyCase> {};

// Each case applies its previous stage first (forced, as a view does when it is made, under the
// case's Reduce Motion), forgets those calls and applies the stage.
TEST_P(StageApplierRules, ChangesOnlyWhatChanged)
{
    const ApplyCase& c = GetParam();
    RecordingRig rig;
    StageApplier applier(rig);
    if (c.previous)
        applier.update(*c.previous, false, c.reduceMotion, true);
    rig.calls.clear();
    applier.update(c.stage, false, c.reduceMotion, c.force);
    EXPECT_EQ(rig.calls, c.calls);
}

HeadStage withCamera(HeadStage stage, HeadCamera camera)
{
    stage.camera = camera;
    return stage;
}

HeadStage waiting()
{
    HeadStage stage = rest();
    stage.tint = HeadTint::idle;
    stage.isFaded = true;
    return stage;
}

std::vector<CoachMove> changedHold()
{
    auto moves = turnDemo;
    moves[1].hold = 0.7;
    return moves;
}

// Tint, backdrop and breathing are sent on every update, changed or not, so these pieces recur in
// the lists. A forced update sends the tint without "animated", and those cases spell it out.
const std::string common = "tint upright animated";
const std::string backdrop = "backdrop 1";

// The rules these cases pin down: force sends the camera and the pose or demonstration again,
// without fading or gliding. Otherwise, after the first update, they go out only when changed, and
// an equal demonstration plays on. Under Reduce Motion a demonstration becomes one still pose,
// that of the longest hold: 1.8 s at 40 degrees beats 0.6 s at 0, and of two holds of 2 s the
// first wins. A pitch counts as changed from 0.2 degrees, so 0.19 is skipped and -0.2 glides.
INSTANTIATE_TEST_SUITE_P(
    Cases, StageApplierRules,
    ::testing::Values(
        ApplyCase{"firstForced", std::nullopt, rest(-5), true, false,
                  {"view front", "place", "tint upright", backdrop, "breathe", "pose -5.0 0.0 0.0 in 0.00"}},
        ApplyCase{"firstUnforcedGlides", std::nullopt, rest(-5), false, false,
                  {"view front", "place", common, backdrop, "breathe", "pose -5.0 0.0 0.0 in 0.45"}},
        ApplyCase{"cameraAloneMovesAtOnce", rest(), withCamera(rest(), HeadCamera::profile), false, false,
                  {"view profile", "place", common, backdrop, "breathe"}},
        ApplyCase{"tintFades", rest(), waiting(), false, false, {"tint idle faded animated", backdrop, "breathe"}},
        ApplyCase{"forcedTintDoesNotFade", rest(), waiting(), true, false,
                  {"view front", "place", "tint idle faded", backdrop, "breathe", "pose 0.0 0.0 0.0 in 0.00"}},
        ApplyCase{"equalDemoGoesOn", demo(), demo(), false, false, {common, backdrop, "still"}},
        ApplyCase{"forcedDemoRestarts", demo(), demo(), true, false,
                  {"view front", "place", "tint upright", backdrop, "still", "play 2"}},
        ApplyCase{"changedDemoRestarts", demo(), demo(changedHold()), false, false, {common, backdrop, "still", "play 2"}},
        ApplyCase{"firstDemoPlays", rest(), demo(), false, false, {common, backdrop, "still", "play 2"}},
        ApplyCase{"reduceMotionShowsTheLongestHold", rest(), demo(), false, true,
                  {common, backdrop, "still", "stop", "pose 0.0 0.0 40.0 in 0.40"}},
        ApplyCase{"reduceMotionFirstOfEqualHolds", rest(),
                  demo({test::yawMove(10, 1, 2), test::yawMove(20, 1, 2), test::yawMove(0, 1, 1)}), false, true,
                  {common, backdrop, "still", "stop", "pose 0.0 0.0 10.0 in 0.40"}},
        ApplyCase{"reduceMotionForcedAtOnce", rest(), demo(), true, true,
                  {"view front", "place", "tint upright", backdrop, "still", "stop", "pose 0.0 0.0 40.0 in 0.00"}},
        ApplyCase{"reduceMotionEmptyDemoStops", rest(), demo({}), false, true, {common, backdrop, "still", "play 0"}},
        ApplyCase{"reduceMotionIdleHeadStill", rest(), rest(-5), false, true,
                  {common, backdrop, "still", "pose -5.0 0.0 0.0 in 0.45"}},
        // Rest to rest after a demonstration: the head leaves wherever the loop left it.
        ApplyCase{"demoToRestGlides", demo(), rest(), false, false,
                  {common, backdrop, "breathe", "stop", "pose 0.0 0.0 0.0 in 0.45"}},
        ApplyCase{"stillPoseToRestGlides", demo(), rest(), false, true,
                  {common, backdrop, "still", "stop", "pose 0.0 0.0 0.0 in 0.45"}},
        ApplyCase{"demoToRestForcedAtOnce", demo(), rest(), true, false,
                  {"view front", "place", "tint upright", backdrop, "breathe", "stop", "pose 0.0 0.0 0.0 in 0.00"}},
        ApplyCase{"closePoseSkipped", rest(), rest(0.19), false, false, {common, backdrop, "breathe"}},
        ApplyCase{"farPoseGlides", rest(), rest(-0.2), false, false,
                  {common, backdrop, "breathe", "pose -0.2 0.0 0.0 in 0.45"}}),
    [](const auto& info) { return info.param.name; });

TEST(StageApplierTest, SmallStepsMoveTheHeadOnlyOnceTheyAddUp)
{
    RecordingRig rig;
    StageApplier applier(rig);
    applier.update(rest(), false, false, true);
    std::vector<std::string> poses;
    // The shown pitch is 0, so -0.1 is too close and -0.2 glides. Then -0.3 is measured from the
    // shown -0.2 and is too close again, while -0.4 glides and -0.5 is left over. Measured from
    // the last stage sent, each step would be 0.1 and a slowly moving head would stay where it
    // was.
    for (int step = 1; step <= 5; ++step) {
        rig.calls.clear();
        applier.update(rest(-0.1 * step), false, false, false);
        for (const std::string& call : rig.calls) {
            if (call.rfind("pose", 0) == 0)
                poses.push_back(call);
        }
    }
    EXPECT_EQ(poses, (std::vector<std::string>{"pose -0.2 0.0 0.0 in 0.45", "pose -0.4 0.0 0.0 in 0.45"}));
    ASSERT_TRUE(applier.applied());
    EXPECT_DOUBLE_EQ(applier.applied()->pose.pitch, -0.4) << "the pose shown, not the last one sent";
    EXPECT_EQ(applier.appliedDark(), false);
}

TEST(StageApplierTest, DismantlingStopsTheDemoAndTheBreathing)
{
    RecordingRig rig;
    StageApplier applier(rig);
    applier.update(demo(), true, false, true);
    rig.calls.clear();
    // The demonstration already had breathing off, yet "still" is sent again: dismantling does not
    // rely on what the last stage set.
    applier.dismantle();
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"stop", "still"}));
}

class StageApplierOnARig : public ::testing::Test {
protected:
    void run(double seconds)
    {
        // Frames of at most 1/30 s, each drawn at the loop's new time. The last is cut to fit, so
        // the run ends at the moment asked for, and the 1e-12 keeps a rounding remainder from
        // adding one more tiny frame.
        const double end = loop.uptime() + seconds;
        while (loop.uptime() + 1e-12 < end) {
            loop.advance(std::min(1.0 / 30, end - loop.uptime()));
            rig.scene().update(loop.uptime());
        }
    }

    // Turns of the neck joints as drawn at time t.
    std::vector<glm::quat> shownNeck(const HeadRig& from, double t) const
    {
        // The time may lie ahead of the loop, which shows where a glide will be without running
        // it.
        std::vector<glm::quat> turns;
        for (const auto& joint : from.live().neck())
            turns.push_back(joint.node->presentationOrientation(t));
        return turns;
    }

    static bool same(const std::vector<glm::quat>& a, const std::vector<glm::quat>& b)
    {
        for (std::size_t i = 0; i < a.size(); ++i) {
            // A quaternion and its negative are the same rotation, hence the absolute value. The
            // limit lets two joints differ by about 0.16 degrees.
            if (std::fabs(glm::dot(a[i], b[i])) < 1 - 1e-6f)
                return false;
        }
        return a.size() == b.size();
    }

    platform::VirtualRunLoop loop;
    // Declared before the rig, so the build's resources are the main bundle from before the rig is
    // made until after it is gone. The members after it follow in the order they refer to one
    // another.
    test::ScopedBundle bundle{test::buildResources()};
    HeadRig rig{HeadFraming::figure};
    HeadRigStage stageRig{rig};
    StageApplier applier{stageRig};
};

TEST_F(StageApplierOnARig, DraggingTurnsTheCameraAndTellsTheMenuBarHead)
{
    applier.update(rest(), false, false, true); // front: 8 degrees
    // A drag of 75 turns the camera 45 degrees the other way, 0.6 a unit: 8 becomes -37. The
    // second drag would reach -82 and stops at -45. The drag back adds 60 to that and gives 15;
    // with the drags summed first, 75 + 75 - 100 = 50, it would be -22.
    EXPECT_NEAR(applier.turnBy(75), radians(8 - 45), 1e-9);
    EXPECT_NEAR(*CoachTurn::shared().facing().value(), radians(8 - 45), 1e-9);
    EXPECT_NEAR(applier.turnBy(75), radians(-45), 1e-9) << "clamped";
    EXPECT_NEAR(*CoachTurn::shared().facing().value(), radians(-45), 1e-9);
    EXPECT_NEAR(applier.turnBy(-100), radians(-45 + 60), 1e-9) << "from the clamp, not from the sum of drags";

    // A new viewpoint keeps the turn and clamps it again: profile (58) + 15 is above 58.
    applier.update(withCamera(rest(), HeadCamera::profile), false, false, false);
    EXPECT_NEAR(rig.turn(), 0, 1e-9);
}

// The fault this guards against: the demonstration stopped, the rest pose was judged close to
// the previous stage's (never shown) rest pose, and the head stayed turned.
TEST_F(StageApplierOnARig, TheHeadLeavesTheDemoForTheRestPose)
{
    // A second rig, put at the zero pose directly, gives the joint turns that rest has to match.
    HeadRig still{HeadFraming::figure};
    still.live().apply(HeadPose::zero());
    const auto restNeck = shownNeck(still, loop.uptime());

    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "reduce motion" : "moving");
        // Forced, so the second pass starts at rest whatever the first left behind.
        applier.update(rest(), false, reduceMotion, true);
        applier.update(demo(), false, reduceMotion, false);
        // The demonstration turns for 1.1 s and holds for 1.8 s, so 1.6 s falls within the hold.
        // Under Reduce Motion the 0.40 s glide to the single pose is over by then.
        run(1.6); // turned and holding
        const auto turned = shownNeck(rig, loop.uptime());
        ASSERT_FALSE(same(turned, restNeck));
        applier.update(rest(), false, reduceMotion, false);
        EXPECT_TRUE(same(shownNeck(rig, loop.uptime()), turned)) << "glides from where it is";
        EXPECT_FALSE(same(shownNeck(rig, loop.uptime() + 0.2), turned));
        // Longer than the 0.45 s glide, so the head must have arrived.
        run(0.5);
        EXPECT_TRUE(same(shownNeck(rig, loop.uptime()), restNeck));
        // A demonstration still running would turn the head away again later, even though it is at
        // rest now.
        EXPECT_FALSE(rig.live().root()->hasAction("demo"));
    }
}

} // namespace
} // namespace nulva
