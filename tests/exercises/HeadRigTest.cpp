/*
 * Drives the head rig on a virtual clock and checks its camera, colours, breathing, demo moves and
 * menu-bar picture. The fixture advances the clock and updates the scene in frames, which is what
 * moves the actions on. Two states of a node matter: the values set on it, which change at once,
 * and the presentation, which may still be gliding towards them. Several setters skip work when
 * nothing changed, so redraw counts and the order of calls are part of what is tested.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "exercises/HeadRig.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/scene/Material.h"
#include "platform/scene/Node.h"
#include "platform/scene/SceneRenderer.h"
#include "platform/scene/Transaction.h"

namespace nulva {
namespace {

using platform::Color;

using test::radians;

class HeadRigTest : public ::testing::Test {
protected:
    // Steps the scene like a view: updates at a fixed rate up to `seconds` from now.
    void run(double seconds, double rate = 30)
    {
        const double end = loop.uptime() + seconds;
        // The small margin keeps rounding from adding a sliver of a frame at the end.
        while (loop.uptime() + 1e-12 < end) {
            // The last step is cut short so that the clock lands on end: 0.13 s at 30 frames a
            // second is three full steps and one of 0.03 s. Checks at exact moments depend on
            // this.
            loop.advance(std::min(1.0 / rate, end - loop.uptime()));
            rig.scene().update(loop.uptime());
        }
    }

    platform::VirtualRunLoop loop;
    test::ScopedBundle bundle{test::buildResources()};
    HeadRig rig{HeadFraming::figure};
};

struct CameraCase {
    std::string name;
    HeadCamera view;
    double turn;
    double yawDegrees;
};

class HeadRigCamera : public HeadRigTest, public ::testing::WithParamInterface<CameraCase> {};

// The camera stands on a circle round the look-at point, at an angle of preset plus turn.
// placeCamera limits that angle and stores the turn that fits it, so a later drag starts from what
// is shown and not from an excess built up beyond the limit.
TEST_P(HeadRigCamera, ClampsAndWritesTheClampBack)
{
    const auto& c = GetParam();
    rig.setView(c.view);
    rig.setTurn(c.turn);
    const double yaw = rig.placeCamera();
    EXPECT_NEAR(yaw, radians(c.yawDegrees), 1e-9);
    EXPECT_NEAR(rig.turn(), yaw - radians(presetYawDegrees(c.view)), 1e-9);
    const HeadOrbit o = orbit(HeadFraming::figure);
    const glm::vec3 position = rig.camera()->position();
    EXPECT_NEAR(position.x, std::sin(yaw) * o.radius, 1e-4);
    EXPECT_NEAR(position.y, o.lookAt.y + o.lift, 1e-4);
    EXPECT_NEAR(position.z, std::cos(yaw) * o.radius, 1e-4);
    platform::SceneRenderer renderer(&rig.scene(), rig.camera());
    const auto center = renderer.projectPoint(o.lookAt, 100, 80, 0);
    ASSERT_TRUE(center);
    // The look-at point falls in the middle of a 100 x 80 picture, which shows that the camera is
    // aimed and not just placed.
    EXPECT_NEAR(center->x, 50, 1e-3);
    EXPECT_NEAR(center->y, 40, 1e-3);
}

// The range is -45 to 45 degrees, stretched upwards where a preset lies beyond it. For
// threeQuarter, 30 plus 0.5 rad (28.6 degrees) is 58.6 and stops at 45; profile starts at 58 and
// may not go higher. A turn that is not a number counts as 0 and leaves front at its preset of 8.
INSTANTIATE_TEST_SUITE_P(Cases, HeadRigCamera,
                         ::testing::Values(CameraCase{"profileHeldAtItsPreset", HeadCamera::profile, 0.5, 58},
                                           CameraCase{"profileSwingsToMinus45", HeadCamera::profile, -2, -45},
                                           CameraCase{"frontClampedBelow", HeadCamera::front, -2, -45},
                                           CameraCase{"threeQuarterClampedAbove", HeadCamera::threeQuarter, 0.5, 45},
                                           CameraCase{"threeQuarterWithin", HeadCamera::threeQuarter, radians(10), 40},
                                           CameraCase{"notANumber", HeadCamera::front, std::nan(""), 8}),
                         [](const auto& info) { return info.param.name; });

// The limit of -45 less the preset of 8 gives -53; the -2 rad asked for, about -114.6 degrees, is
// not kept.
TEST_F(HeadRigTest, TheFrontTurnWrittenBackIsMinus53Degrees)
{
    rig.setView(HeadCamera::front);
    rig.setTurn(-2);
    rig.placeCamera();
    EXPECT_NEAR(rig.turn(), radians(-53), 1e-9);
}

TEST_F(HeadRigTest, TintRedrawsOnlyOnAChange)
{
    const auto initial = rig.scene().backgroundRedraws();
    rig.setTint(HeadTint::upright, false, false, false);
    EXPECT_EQ(rig.scene().backgroundRedraws(), initial + 1) << "the first call always draws";
    rig.setTint(HeadTint::upright, false, false, false);
    EXPECT_EQ(rig.scene().backgroundRedraws(), initial + 1);
    rig.setTint(HeadTint::upright, true, false, false);
    EXPECT_EQ(rig.scene().backgroundRedraws(), initial + 2);
    rig.setTint(HeadTint::slouching, true, false, false);
    EXPECT_EQ(rig.scene().backgroundRedraws(), initial + 3);
    // The glow takes the colour for the dark appearance, because dark was part of the last call.
    EXPECT_EQ(rig.scene().background().glowColor, HeadRig::tintColor(HeadTint::slouching, true));
}

struct GlowCase {
    std::string name;
    bool dark;
    bool faded;
    float strength;
};

class HeadRigGlow : public HeadRigTest, public ::testing::WithParamInterface<GlowCase> {};

// Faded wins over dark: 0.12 in both appearances, otherwise 0.30 in the dark and 0.24 in the
// light. The middle stop must lie strictly between the centre and zero, so the glow falls off in
// steps.
TEST_P(HeadRigGlow, StrengthFollowsFadedThenDark)
{
    rig.setBackdrop(HeadBackdrop::elevated, GetParam().dark);
    // Comes after setBackdrop because that redraws with the dark flag already stored. This call
    // brings the new flag and paints the backdrop in the matching colour.
    rig.setTint(HeadTint::drifting, GetParam().dark, GetParam().faded, false);
    const auto& background = rig.scene().background();
    ASSERT_EQ(background.kind, platform::SceneBackground::Kind::radialGlow);
    EXPECT_FLOAT_EQ(background.glowStops.front().alpha, GetParam().strength);
    EXPECT_GT(background.glowStops[1].alpha, 0);
    EXPECT_LT(background.glowStops[1].alpha, GetParam().strength);
    EXPECT_EQ(background.glowStops.back().alpha, 0);
    // Gone before every edge of the picture: the edges are the backdrop's own colour.
    for (int i = 0; i <= 100; ++i) {
        // Walks all four edges in 101 steps. Exact equality is meant: even a faint rest of the
        // glow would show the picture as a rectangle against its surroundings.
        const float t = float(i) / 100;
        for (const glm::vec2 point : {glm::vec2(t, 0), glm::vec2(t, 1), glm::vec2(0, t), glm::vec2(1, t)})
            EXPECT_EQ(background.colorAt(point), background.color) << point.x << ", " << point.y;
    }
    EXPECT_EQ(background.color, HeadRig::backdropColor(HeadBackdrop::elevated, GetParam().dark));
    for (const auto& pod : rig.live().podNodes())
        EXPECT_EQ(pod->isHidden(), GetParam().faded);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeadRigGlow,
                         ::testing::Values(GlowCase{"light", false, false, 0.24f}, GlowCase{"dark", true, false, 0.30f},
                                           GlowCase{"fadedLight", false, true, 0.12f}, GlowCase{"fadedDark", true, true, 0.12f}),
                         [](const auto& info) { return info.param.name; });

// A fresh rig already holds the background backdrop in the light appearance, on flat white, so
// asking for just that changes nothing. Either a different backdrop or a different dark flag leads
// to a redraw.
TEST_F(HeadRigTest, BackdropGuardCountsTheInitialWhite)
{
    const auto initial = rig.scene().backgroundRedraws();
    rig.setBackdrop(HeadBackdrop::background, false);
    EXPECT_EQ(rig.scene().backgroundRedraws(), initial) << "stored values and a background: nothing to do";
    EXPECT_EQ(rig.scene().background(), platform::SceneBackground::flat(platform::Color::white()));
    rig.setBackdrop(HeadBackdrop::elevated, false);
    EXPECT_EQ(rig.scene().backgroundRedraws(), initial + 1);
    rig.setBackdrop(HeadBackdrop::elevated, true);
    EXPECT_EQ(rig.scene().backgroundRedraws(), initial + 2) << "dark is compared";
    EXPECT_EQ(rig.scene().background().color, HeadRig::backdropColor(HeadBackdrop::elevated, false))
        << "but the redraw uses the stored dark flag";
    rig.setBackdrop(HeadBackdrop::menuBar, true);
    EXPECT_EQ(rig.scene().background(), platform::SceneBackground::flat(platform::Color::fromSrgb8(0xDD, 0xF5, 0xE8)));
}

TEST_F(HeadRigTest, FadingGlidesOverAThirdOfASecondWhenAnimated)
{
    // entry.color is the unfaded paint. Fading changes the material alone, so the original stays
    // at hand for the way back.
    const auto& entry = rig.live().paint().front();
    const double start = loop.uptime();
    rig.setTint(HeadTint::idle, false, true, true);
    EXPECT_EQ(entry.material->presentationDiffuse(start), entry.color);
    // Faded paint is 72 percent of the way to a fixed grey, so a trace of its own colour remains.
    const Color grey = entry.color.blended(Color::fromSrgb8(196, 200, 203), 0.72f);
    EXPECT_NEAR(entry.material->presentationDiffuse(start + 0.35).r, grey.r, 1e-6f);
    rig.setTint(HeadTint::idle, false, false, false);
    EXPECT_EQ(entry.material->presentationDiffuse(start), entry.color) << "unanimated shows at once";
}

// One breath takes 4.6 s and lifts the body by 0.03: 1.15 s is a quarter of it and gives 0.015,
// 2.3 s is the top. A restart by the second call would show 0.015 again at that point.
TEST_F(HeadRigTest, BreathingRisesAndFallsAndStopsAtTheOrigin)
{
    rig.setBreathing(true);
    run(1.15);
    EXPECT_NEAR(rig.body()->position().y, 0.015f, 1e-5f);
    rig.setBreathing(true);
    run(1.15);
    EXPECT_NEAR(rig.body()->position().y, 0.03f, 1e-5f) << "the same value again does not restart";
    // Brings the total to 783 whole breaths, about an hour, where the body must be back at 0.
    // Adding up small moves frame by frame would drift away from it.
    run(4.6 * 783 - 2.3);
    EXPECT_NEAR(rig.body()->position().y, 0.0f, 1e-6f) << "no drift after an hour";
    // Moves the body off the origin first, so that the check below proves that stopping puts it
    // back.
    run(0.7);
    rig.setBreathing(false);
    EXPECT_EQ(rig.body()->position(), glm::vec3(0));
    EXPECT_FALSE(rig.body()->hasAction("breathe"));
    EXPECT_FALSE(rig.breathing());
}

// A move has a target, a travel time and a hold. Move 0 travels until 1 s and holds until 1.5 s,
// and move 1 arrives at 2.5 s. Smoothstep is 0.5 at half time, so the halfway values are plain
// averages: 30 between 20 and 40. The second round starts from where move 1 ended, not from the 20
// of the beginning.
TEST_F(HeadRigTest, TheDemoStartsFromTheLastPoseAndLoops)
{
    rig.live().apply({0, 0, 20, 0, 0, std::nullopt});
    rig.play({test::yawMove(40, 1, 0.5), test::yawMove(0, 1, 0)});
    run(0.5);
    EXPECT_NEAR(rig.live().lastPose().yaw, 30, 1e-6) << "half way with smoothstep from 20 to 40";
    run(0.75);
    EXPECT_NEAR(rig.live().lastPose().yaw, 40, 1e-9) << "holding";
    run(0.75);
    EXPECT_NEAR(rig.live().lastPose().yaw, 20, 1e-6) << "half way back to move 1";
    run(0.5);
    EXPECT_NEAR(rig.live().lastPose().yaw, 0, 1e-9);
    run(0.5);
    EXPECT_NEAR(rig.live().lastPose().yaw, 20, 1e-6) << "no wait after a hold of 0; back towards move 0";
}

TEST_F(HeadRigTest, ASingleMoveStandsStillAfterReachingIt)
{
    rig.play({test::yawMove(30, 0.5, 0.2)});
    run(0.7);
    EXPECT_NEAR(rig.live().lastPose().yaw, 30, 1e-9);
    // The move takes 0.7 s with its hold, so these 1.3 s run into its repeats. Steps of 0.13 s
    // look at different points of travel and hold; starting over from the initial pose would show
    // up as a dip.
    for (int i = 0; i < 10; ++i) {
        run(0.13);
        EXPECT_NEAR(rig.live().lastPose().yaw, 30, 1e-9);
    }
}

// With no travel time there is no span to divide the elapsed time by, yet the target must be
// reached, here while the hold still runs.
TEST_F(HeadRigTest, AZeroDurationMoveStillArrives)
{
    rig.play({test::yawMove(25, 0, 1)});
    run(0.1);
    EXPECT_NEAR(rig.live().lastPose().yaw, 25, 1e-9);
}

// Stopping takes the action off the root and leaves the pose alone. At 0.6 s smoothstep gives
// 0.648, so the yaw stays near 25.9 and neither completes the move nor returns.
TEST_F(HeadRigTest, AnEmptyListStopsTheDemoWhereItIs)
{
    rig.play({test::yawMove(40, 1, 0), test::yawMove(-40, 1, 0)});
    run(0.6);
    const HeadPose shown = rig.live().lastPose();
    rig.play({});
    EXPECT_FALSE(rig.live().root()->hasAction("demo"));
    run(1);
    EXPECT_EQ(rig.live().lastPose(), shown);
}

TEST_F(HeadRigTest, ShoulderCirclesSnapTheHeadHomeWithoutStoppingIt)
{
    rig.live().apply({-30, 20, 40, 0.5, 0, std::nullopt});
    const auto& head = rig.live().neck().back();
    HeadPose circle;
    // Having a value at all makes this a shoulder circle, even though the value is 0. The head
    // angles stay at zero.
    circle.shoulderRoll = 0.0;
    rig.play({CoachMove{circle, 2.4, 0}});
    EXPECT_EQ(rig.live().lastPose(), HeadPose::zero()) << "the head is sent to the zero pose";
    run(0.2);
    // The per-frame shoulder moves must leave the head's 0.4 s glide running.
    const glm::quat shown = head.node->presentationOrientation(loop.uptime());
    // The head's set orientation is already home while the presentation is halfway there, so an
    // angle between the two means that the glide still runs. Shoulder updates that reset the head
    // in each frame would end it early.
    EXPECT_GT(std::fabs(glm::angle(shown * glm::inverse(head.node->orientation()))), 0.01f);
    EXPECT_EQ(rig.live().lastPose(), HeadPose::zero()) << "the circle moves the shoulders only";
    run(0.4);
    // The absolute value is needed because q and -q describe the same rotation.
    EXPECT_NEAR(std::fabs(glm::dot(head.node->presentationOrientation(loop.uptime()), head.node->orientation())), 1, 1e-6f);
    // 0.6 s into a 2.4 s circle: a quarter turn, the shoulders at their highest.
    const auto& arm = rig.live().arms().front();
    const glm::vec3 lifted = arm.node->worldPosition();
    // Puts the shoulders down, so the lifted position has to be read before this line.
    rig.live().applyShoulders(HeadPose::zero());
    const glm::vec3 rest = arm.node->worldPosition();
    EXPECT_NEAR(lifted.y - rest.y, 0.2f, 1e-3f);
    EXPECT_NEAR(lifted.z - rest.z, 0.0f, 1e-3f);
}

// Two rigs play the same moves at 60 and 7 frames a second and are compared at twelve common
// moments. The list lasts 5.5 s and the run 16.44 s, so it wraps round twice. Time lost or gained
// at a move's end would add up and pull the coarse run away from the fine one.
TEST_F(HeadRigTest, TheDemoShowsTheSamePoseAtAnyFrameRate)
{
    const std::vector<CoachMove> moves = {
        CoachMove{{-25, 0, 0, 0, 0, std::nullopt}, 1.1, 1.8}, CoachMove{{0, 0, 0, 0, 0, std::nullopt}, 0.9, 0.6},
        CoachMove{{0, 20, -30, 0.5, 0.3, std::nullopt}, 1.1, 0}};
    std::vector<HeadPose> seen[2];
    std::vector<glm::vec3> arms[2];
    const double rates[2] = {60, 7};
    for (int pass = 0; pass < 2; ++pass) {
        // A new clock and a new rig for each pass, so the second does not start from the first
        // one's pose.
        platform::VirtualRunLoop own;
        HeadRig other(HeadFraming::figure);
        other.play(moves);
        for (int i = 0; i < 12; ++i) {
            const double end = own.uptime() + 1.37;
            while (own.uptime() + 1e-12 < end) {
                own.advance(std::min(1.0 / rates[pass], end - own.uptime()));
                other.scene().update(own.uptime());
            }
            seen[pass].push_back(other.live().lastPose());
            arms[pass].push_back(other.live().arms().front().node->worldPosition());
        }
    }
    for (std::size_t i = 0; i < seen[0].size(); ++i) {
        EXPECT_NEAR(seen[0][i].pitch, seen[1][i].pitch, 1e-6) << i;
        EXPECT_NEAR(seen[0][i].yaw, seen[1][i].yaw, 1e-6) << i;
        EXPECT_NEAR(seen[0][i].tuck, seen[1][i].tuck, 1e-9) << i;
        EXPECT_NEAR(arms[0][i].y, arms[1][i].y, 1e-5f) << i;
    }
}

// The menu-bar head, set up and drawn the way the status item does it.
class MenuBarHead : public ::testing::Test {
protected:
    platform::Image draw(bool faded)
    {
        HeadRig rig(HeadFraming::head);
        rig.setView(HeadCamera::profile);
        rig.placeCamera();
        rig.setBackdrop(HeadBackdrop::menuBar, false);
        rig.setBreathing(false);
        rig.setTint(HeadTint::upright, false, faded, false);
        {
            // A duration of 0 shows the pose at once. The clock does not advance before the
            // snapshot, so a glide would be caught at its start.
            platform::Transaction transaction(0, platform::TimingFunction::easeOut());
            const HeadPose pose{-12, 8, 10, 0, 0, std::nullopt};
            rig.live().apply(pose);
            rig.live().applyShoulders(pose);
        }
        podsHidden = rig.live().podNodes().front()->isHidden();
        platform::SceneRenderer renderer(&rig.scene(), rig.camera());
        return renderer.snapshot(loop.uptime(), 84, 84, 4);
    }

    platform::VirtualRunLoop loop;
    test::ScopedBundle bundle{test::buildResources()};
    bool podsHidden = false;
};

// Spread between the strongest and weakest channel: how colourful a pixel is.
int colourfulness(const std::array<std::uint8_t, 4>& p)
{
    // Equal channels give 0. The mint backdrop 0xDD, 0xF5, 0xE8 gives 245 - 221 = 24.
    return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
}

TEST_F(MenuBarHead, DrawsAHeadOnMintAndGreysItWhenFaded)
{
    const platform::Image plain = draw(false);
    EXPECT_FALSE(podsHidden);
    const platform::Image faded = draw(true);
    EXPECT_TRUE(podsHidden);
    ASSERT_EQ(plain.width(), 84);
    const std::array<std::uint8_t, 4> mint{0xDD, 0xF5, 0xE8, 255};
    EXPECT_EQ(plain.pixel(0, 0), mint);
    EXPECT_EQ(plain.pixel(83, 83), mint);
    int head = 0;
    long plainColour = 0;
    long fadedColour = 0;
    for (int y = 0; y < 84; ++y) {
        for (int x = 0; x < 84; ++x) {
            // The plain picture decides which pixels belong to the head, and both sums use those
            // same places. Where fading hides the pods, the faded sum takes whatever shows there
            // instead.
            if (plain.pixel(x, y) != mint) {
                ++head;
                plainColour += colourfulness(plain.pixel(x, y));
                fadedColour += colourfulness(faded.pixel(x, y));
            }
        }
    }
    EXPECT_GT(head, 84 * 84 / 5) << "the head fills a good part of the picture";
    EXPECT_LT(fadedColour * 2, plainColour) << "the faded head is grey";
}

} // namespace
} // namespace nulva
