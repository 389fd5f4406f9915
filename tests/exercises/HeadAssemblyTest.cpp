/*
 * Checks how a HeadAssembly turns poses into joint turns, shoulder shifts and faded paint. One
 * group of tests loads the model from the built resources. The other writes a small, broken or
 * absent Rarur.glb into a temporary folder, and there the file must be in place before the
 * assembly is constructed. The tests pose it through apply and applyShoulders, then compare the
 * nodes' world transforms with the rest values kept in each joint or with measurements taken
 * beforehand.
 */
#include <cmath>
#include <numbers>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "exercises/HeadAssembly.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/scene/Material.h"
#include "platform/scene/Node.h"
#include "tests/platform/scene/HeadFixtures.h"

namespace nulva {
namespace {

using platform::Color;

std::shared_ptr<platform::Material> podsMaterial()
{
    return platform::Material::make(Color::fromSrgb8(247, 248, 248));
}

// The turn from a joint's rest orientation to where it is now.
glm::quat turnFromRest(const HeadAssembly::Joint& joint)
{
    // Undoing the rest first leaves the turn in world axes, since now = turn * rest. With the
    // factors swapped, it would come out in the joint's own axes. An unmoved joint gives the
    // identity.
    return joint.node->worldOrientation() * glm::inverse(joint.worldOrientation);
}

float degrees(const glm::quat& q)
{
    // The angle carries no direction, so a turn the wrong way would pass here; the sign cases
    // below check direction.
    return glm::degrees(glm::angle(q));
}

class HeadAssemblyTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the bundle is in place before the assembly loads
    // from it, and it outlives the assembly.
    test::ScopedBundle bundle{test::buildResources()};
    HeadAssembly assembly{podsMaterial()};
};

TEST_F(HeadAssemblyTest, FindsTheNeckChainArmsAndPods)
{
    ASSERT_EQ(assembly.neck().size(), 3u);
    // Rows are joints from the lowest up, columns pitch, roll and yaw. The shares are running
    // totals rather than parts to add, so the last joint has 1 for each.
    const float shares[3][3] = {{0.45f, 0.40f, 0.25f}, {0.725f, 0.70f, 0.625f}, {1, 1, 1}};
    const char* names[3] = {"n9", "n10", "n11"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(assembly.neck()[std::size_t(i)].node->name(), names[i]);
        EXPECT_FLOAT_EQ(assembly.neck()[std::size_t(i)].share.pitch, shares[i][0]);
        EXPECT_FLOAT_EQ(assembly.neck()[std::size_t(i)].share.roll, shares[i][1]);
        EXPECT_FLOAT_EQ(assembly.neck()[std::size_t(i)].share.yaw, shares[i][2]);
    }
    ASSERT_EQ(assembly.arms().size(), 2u);
    EXPECT_EQ(assembly.arms()[0].node->name(), "n13");
    EXPECT_EQ(assembly.arms()[1].node->name(), "n16");
    ASSERT_EQ(assembly.podNodes().size(), 2u);
    EXPECT_FALSE(assembly.paint().empty());
}

TEST_F(HeadAssemblyTest, PodsHangAtTheMappedAnchorsWithoutTurnOrScale)
{
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& pod = assembly.podNodes()[i];
        EXPECT_EQ(pod->parent(), assembly.neck().back().node.get());
        const glm::vec3 p = pod->worldPosition();
        // Index 0 is the pod on the minus x side, index 1 its mirror image; height and depth are
        // the same for both.
        EXPECT_NEAR(p.x, i == 0 ? -0.465f : 0.465f, 1e-4f);
        EXPECT_NEAR(p.y, 0.835f, 1e-4f);
        EXPECT_NEAR(p.z, -0.2025f, 1e-4f);
        // A quaternion and its negative are the same turn, so only the size of w counts; 1 means
        // no turn.
        EXPECT_NEAR(std::fabs(pod->worldOrientation().w), 1, 1e-5f);
        EXPECT_NEAR(pod->worldScale().x, 1, 1e-4f);
    }
}

TEST_F(HeadAssemblyTest, YawSpreadsOverTheNeckAsAbsoluteTurns)
{
    assembly.apply({0, 0, 90, 0, 0, std::nullopt});
    // World orientations already include what the parent joints add: 90 * 0.25 = 22.5, 90 * 0.625
    // = 56.25 and 90 * 1 = 90.
    EXPECT_NEAR(degrees(turnFromRest(assembly.neck()[0])), 22.5f, 0.01f);
    EXPECT_NEAR(degrees(turnFromRest(assembly.neck()[1])), 56.25f, 0.01f);
    EXPECT_NEAR(degrees(turnFromRest(assembly.neck()[2])), 90.0f, 0.01f);
    // Applying again does not add up.
    assembly.apply({0, 0, 90, 0, 0, std::nullopt});
    EXPECT_NEAR(degrees(turnFromRest(assembly.neck()[2])), 90.0f, 0.01f);
}

struct SignCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    HeadPose pose;
    glm::vec3 probe;
    // Where the head's turn takes the probe.
    glm::vec3 expected;
};

class HeadAssemblySigns : public HeadAssemblyTest, public ::testing::WithParamInterface<SignCase> {};

TEST_P(HeadAssemblySigns, PositiveAnglesTurnByTheNegatedAngle)
{
    assembly.apply(GetParam().pose);
    // The last neck joint has a share of 1, so it shows the pose's full angle.
    const glm::vec3 moved = turnFromRest(assembly.neck().back()) * GetParam().probe;
    EXPECT_NEAR(moved.x, GetParam().expected.x, 1e-4f);
    EXPECT_NEAR(moved.y, GetParam().expected.y, 1e-4f);
    EXPECT_NEAR(moved.z, GetParam().expected.z, 1e-4f);
}

// Each case turns 90 degrees about one axis, so the probe lands exactly on another axis and a
// flipped sign lands on the opposite side. A right-handed +90 about x would take +z to -y; the
// expected +y is therefore a turn of -90.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadAssemblySigns,
    ::testing::Values(SignCase{"pitchUpLiftsTheFace", {90, 0, 0, 0, 0, std::nullopt}, {0, 0, 1}, {0, 1, 0}},
                      SignCase{"rollTipsTheCrownToPlusX", {0, 90, 0, 0, 0, std::nullopt}, {0, 1, 0}, {1, 0, 0}},
                      SignCase{"yawTurnsTheFaceToMinusX", {0, 0, 90, 0, 0, std::nullopt}, {0, 0, 1}, {-1, 0, 0}}),
    [](const auto& info) { return info.param.name; });

TEST_F(HeadAssemblyTest, TheZeroPoseRestoresTheRestExactly)
{
    // Neck and arms are moved by separate calls, so both are disturbed here and both must be reset
    // below.
    assembly.apply({-40, 25, 60, 1, 1, std::nullopt});
    assembly.applyShoulders({0, 0, 0, 0, 0, 1.3});
    assembly.apply(HeadPose::zero());
    assembly.applyShoulders(HeadPose::zero());
    for (const auto& joints : {assembly.neck(), assembly.arms()}) {
        for (const auto& joint : joints) {
            // Positions are compared exactly, so even a tiny leftover from the tuck or the
            // shoulders fails. Orientations get a small tolerance, and the absolute value accepts
            // either sign of the quaternion.
            EXPECT_EQ(joint.node->position(), joint.position) << joint.node->name();
            EXPECT_NEAR(std::fabs(glm::dot(joint.node->worldOrientation(), joint.worldOrientation)), 1, 1e-6f);
        }
    }
}

TEST_F(HeadAssemblyTest, TuckMovesTheHeadBackFromWhereTheNeckPutsIt)
{
    // The neck is bent first to tell world axes from the joint's own: the tuck must shift the head
    // 0.24 along world minus z whatever way it faces.
    const HeadPose bent{-20, 10, 30, 0, 0, std::nullopt};
    assembly.apply(bent);
    const glm::vec3 untucked = assembly.neck().back().node->worldPosition();
    HeadPose tucked = bent;
    tucked.tuck = 1;
    assembly.apply(tucked);
    const glm::vec3 moved = assembly.neck().back().node->worldPosition();
    EXPECT_NEAR(moved.x, untucked.x, 1e-5f);
    EXPECT_NEAR(moved.y, untucked.y, 1e-5f);
    EXPECT_NEAR(moved.z, untucked.z - 0.24f, 1e-5f);
    EXPECT_EQ(assembly.lastPose(), tucked);
}

struct ShoulderCase {
    std::string name;
    HeadPose pose;
    glm::vec3 offset;
};

class HeadAssemblyShoulders : public HeadAssemblyTest, public ::testing::WithParamInterface<ShoulderCase> {};

TEST_P(HeadAssemblyShoulders, MoveInWorldSpace)
{
    // Taken before the pose is applied, so the differences below are pure shoulder movement. Both
    // arms must move by the same offset, not a mirrored one.
    std::vector<glm::vec3> rest;
    for (const auto& arm : assembly.arms())
        rest.push_back(arm.node->worldPosition());
    const HeadPose before = assembly.lastPose();
    assembly.applyShoulders(GetParam().pose);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const glm::vec3 delta = assembly.arms()[i].node->worldPosition() - rest[i];
        EXPECT_NEAR(delta.x, GetParam().offset.x, 1e-5f);
        EXPECT_NEAR(delta.y, GetParam().offset.y, 1e-5f);
        EXPECT_NEAR(delta.z, GetParam().offset.z, 1e-5f);
    }
    EXPECT_EQ(assembly.lastPose(), before) << "shoulders leave lastPose alone";
}

// Without the last value the lift scales a rise of 0.24, so 0.5 gives 0.12. With it, the lift is
// ignored and the shoulders follow a circle: y = 0.1 + 0.1 * sin(angle), z = 0.1 * cos(angle). A
// quarter turn gives y 0.2 and z 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadAssemblyShoulders,
    ::testing::Values(ShoulderCase{"lift", {0, 0, 0, 0, 1, std::nullopt}, {0, 0.24f, 0}},
                      ShoulderCase{"halfLift", {0, 0, 0, 0, 0.5, std::nullopt}, {0, 0.12f, 0}},
                      ShoulderCase{"rollAtZero", {0, 0, 0, 0, 1, 0.0}, {0, 0.1f, 0.1f}},
                      ShoulderCase{"rollAtQuarter", {0, 0, 0, 0, 1, std::numbers::pi / 2}, {0, 0.2f, 0}},
                      ShoulderCase{"rollAtHalf", {0, 0, 0, 0, 0, std::numbers::pi}, {0, 0.1f, -0.1f}}),
    [](const auto& info) { return info.param.name; });

TEST_F(HeadAssemblyTest, FadingIsReversibleAcrossAppearances)
{
    const Color lightGrey = Color::fromSrgb8(196, 200, 203);
    const Color darkGrey = Color::fromSrgb8(81, 86, 90);
    assembly.setFaded(true, true);
    for (const auto& entry : assembly.paint()) {
        const Color expected = entry.color.blended(darkGrey, 0.72f);
        EXPECT_NEAR(entry.material->diffuse().r, expected.r, 1e-6f);
        EXPECT_NEAR(entry.material->diffuse().g, expected.g, 1e-6f);
    }
    // Switching appearance while faded must blend from the original color again; blending the
    // already faded one would miss this value.
    assembly.setFaded(true, false);
    EXPECT_NEAR(assembly.paint().front().material->diffuse().b, assembly.paint().front().color.blended(lightGrey, 0.72f).b,
                1e-6f);
    assembly.setFaded(false, true);
    for (const auto& entry : assembly.paint())
        EXPECT_EQ(entry.material->diffuse(), entry.color);
}

TEST_F(HeadAssemblyTest, EachAssemblyOwnsItsMaterials)
{
    HeadAssembly other(podsMaterial());
    // If the two shared materials, fading one would also change the colors read from the other.
    assembly.setFaded(true, false);
    ASSERT_EQ(other.paint().size(), assembly.paint().size());
    for (const auto& entry : other.paint())
        EXPECT_EQ(entry.material->diffuse(), entry.color);
}

class HeadAssemblyFixture : public ::testing::Test {
protected:
    // A failed assertion here only leaves this helper; the calling test carries on.
    void install(const std::string& glb) { ASSERT_TRUE(platform::writeFileAtomically(folder.path() / "Rarur.glb", glb)); }

    // Declared before the bundle, which takes its path. The assembly is no member here, because
    // each test installs its file first.
    test::TempFolder folder;
    test::ScopedBundle bundle{folder.path()};
    platform::CapturingLogSink log;
};

TEST_F(HeadAssemblyFixture, OnlyTheHeadJointTakesTheBaseShares)
{
    install(test::fixtureGlb({"n11"}));
    HeadAssembly assembly(podsMaterial());
    ASSERT_EQ(assembly.neck().size(), 1u);
    // Shares go by place in the chain that was found, not by name: alone, n11 gets the values n9
    // has in the full model.
    EXPECT_FLOAT_EQ(assembly.neck()[0].share.pitch, 0.45f);
    EXPECT_FLOAT_EQ(assembly.neck()[0].share.roll, 0.40f);
    EXPECT_FLOAT_EQ(assembly.neck()[0].share.yaw, 0.25f);
    ASSERT_EQ(assembly.podNodes().size(), 2u);
    EXPECT_EQ(assembly.podNodes()[0]->parent(), assembly.neck()[0].node.get());
}

TEST_F(HeadAssemblyFixture, NoNeckMeansNoPods)
{
    install(test::fixtureGlb({}, {"n13", "n16"}));
    HeadAssembly assembly(podsMaterial());
    EXPECT_TRUE(assembly.neck().empty());
    EXPECT_TRUE(assembly.podNodes().empty());
    EXPECT_EQ(assembly.arms().size(), 2u);
    // Posing without a neck must do no harm, and the pose is still recorded.
    assembly.apply({10, 0, 0, 1, 0, std::nullopt});
    EXPECT_EQ(assembly.lastPose().tuck, 1);
}

struct Unusable {
    std::string name;
    std::string bytes;
    std::string reason;
};

class HeadAssemblyUnusable : public HeadAssemblyFixture, public ::testing::WithParamInterface<Unusable> {};

TEST_P(HeadAssemblyUnusable, LogsTwoLinesAndStaysEmpty)
{
    // The missing and empty cases both have no bytes, so the name tells them apart: one writes no
    // file, the other a file of length zero.
    if (GetParam().name != "missing")
        install(GetParam().bytes);
    HeadAssembly assembly(podsMaterial());
    const auto entries = log.entries();
    // The first line is the same for every cause; only the second gives the reason. The exact
    // count also catches extra log lines.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].category, "app");
    EXPECT_EQ(entries[0].level, platform::LogLevel::error);
    EXPECT_EQ(entries[0].message, "Rarur.glb is missing from the bundle - the coach is empty");
    EXPECT_NE(entries[1].message.find(GetParam().reason), std::string::npos) << entries[1].message;
    EXPECT_TRUE(assembly.root()->children().empty());
    EXPECT_TRUE(assembly.neck().empty() && assembly.arms().empty() && assembly.podNodes().empty());
    EXPECT_TRUE(assembly.paint().empty());
    const HeadPose pose{5, 6, 7, 0.5, 0.5, 1.0};
    // Every call must cope with an assembly that has no joints and no paint.
    assembly.apply(pose);
    assembly.applyShoulders(pose);
    assembly.setFaded(true, true);
    EXPECT_EQ(assembly.lastPose(), pose);
}

// The length 24 is given because the bytes contain zeros, which would otherwise end the string
// early: 4 for the magic, 4 for the version, 16 of filler. The filler's first four bytes fall
// where the header keeps the file length, so that field cannot match 24.
INSTANTIATE_TEST_SUITE_P(Cases, HeadAssemblyUnusable,
                         ::testing::Values(Unusable{"missing", "", "not in the resource folder"},
                                           Unusable{"damaged", std::string("glTF\x02\x00\x00\x00" "garbage-garbage!", 24), "glTF length field"},
                                           Unusable{"empty", "", "too short"}),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace nulva
