/*
 * Checks how nodes combine transforms through their parents and how the tree behaves when it
 * changes. World values are set on a child under moved, turned or scaled parents and read back,
 * which proves that the setters undo the parent's transform. Further checks fix the order of Euler
 * angles, the direction lookAt aims in, search order by name and the refusal of cycles. Expected
 * vectors are compared with a tolerance, and rotations without regard to the quaternion's sign.
 */
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "platform/scene/Node.h"

namespace platform {
namespace {

constexpr float pi = std::numbers::pi_v<float>;

void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation (q and −q are the same turn).
void expectSameRotation(const glm::quat& actual, const glm::quat& expected, float tolerance = 1e-4f)
{
    // For unit quaternions the dot product is the cosine of half the angle between the two turns.
    // A tolerance of 1e-4 thus lets through a difference of up to about 1.6 degrees.
    EXPECT_NEAR(std::fabs(glm::dot(actual, expected)), 1.0f, tolerance);
}

// The transform of a parent under which the world setters are tried. The name ends up in the
// test's name, so it must be unique and without spaces.
struct ParentCase {
    std::string name;
    glm::vec3 position;
    glm::quat orientation;
    glm::vec3 scale;
};

class WorldRoundTrip : public ::testing::TestWithParam<ParentCase> {};

TEST_P(WorldRoundTrip, WorldSettersReadBackUnderTheParentsTransform)
{
    const auto& c = GetParam();
    // With a moved and turned grandparent, the parent's world transform differs from its local
    // one, so using only the direct parent's values would fail.
    auto grand = Node::make("grand");
    grand->setPosition({1, -2, 0.5f});
    grand->setOrientation(glm::angleAxis(0.3f, glm::normalize(glm::vec3(1, 1, 0))));
    auto parent = Node::make("parent");
    parent->setPosition(c.position);
    parent->setOrientation(c.orientation);
    parent->setScale(c.scale);
    grand->addChild(parent);
    auto child = Node::make("child");
    parent->addChild(child);

    const glm::vec3 wantedPosition(0.4f, 2.5f, -1.25f);
    const glm::quat wantedOrientation = glm::angleAxis(1.1f, glm::normalize(glm::vec3(0.2f, 1, -0.4f)));
    child->setWorldPosition(wantedPosition);
    // Set after the position, and both are read back below: turning the node must not move it.
    child->setWorldOrientation(wantedOrientation);

    expectNear(child->worldPosition(), wantedPosition);
    expectSameRotation(child->worldOrientation(), wantedOrientation);
    // The local value is inverse(parent world) × wanted.
    const glm::vec3 local = glm::vec3(glm::inverse(parent->worldTransform()) * glm::vec4(wantedPosition, 1));
    expectNear(child->position(), local);
}

TEST_P(WorldRoundTrip, PureTranslationReadsBackWithoutRotationOrScale)
{
    const auto& c = GetParam();
    auto parent = Node::make("head");
    parent->setPosition(c.position);
    parent->setOrientation(c.orientation);
    parent->setScale(c.scale);
    auto pod = Node::make("pod");
    parent->addChild(pod);

    const glm::vec3 anchor(0.465f, 0.835f, -0.2025f);
    // The pod must cancel its parent's rotation and scale. Under "modelContainer", with a scale of
    // 0.075, its own scale has to become about 13.33 for a world scale of 1.
    pod->setWorldTransform(glm::translate(glm::mat4(1), anchor));

    expectNear(pod->worldPosition(), anchor);
    expectSameRotation(pod->worldOrientation(), glm::quat(1, 0, 0, 0));
    // Undoing a turned parent with uneven scale needs a slant, which position, rotation and scale
    // cannot express. The world scale is therefore checked only where all three factors are equal.
    if (c.scale.x == c.scale.y && c.scale.y == c.scale.z)
        expectNear(pod->worldScale(), glm::vec3(1));
}

// Quaternions in braces start with w, so {1, 0, 0, 0} is no rotation.
INSTANTIATE_TEST_SUITE_P(
    Parents, WorldRoundTrip,
    ::testing::Values(ParentCase{"identity", {0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}},
                      ParentCase{"translated", {3, -1, 2}, {1, 0, 0, 0}, {1, 1, 1}},
                      ParentCase{"turned", {0, 0, 0}, glm::angleAxis(pi / 2, glm::vec3(0, 1, 0)), {1, 1, 1}},
                      ParentCase{"modelContainer", {0, -3.3875f, -0.1125f}, glm::angleAxis(-0.4f, glm::vec3(1, 0, 0)),
                                 {0.075f, 0.075f, 0.075f}},
                      ParentCase{"unevenScale", {0.5f, 0, 0}, glm::angleAxis(0.7f, glm::vec3(0, 0, 1)), {2, 0.5f, 1}}),
    [](const auto& info) { return info.param.name; });

// Angles in radians, a vector to rotate and where it must end up.
struct EulerCase {
    std::string name;
    glm::vec3 angles;
    glm::vec3 input;
    glm::vec3 expected;
};

class EulerOrder : public ::testing::TestWithParam<EulerCase> {};

// Rx · Ry · Rz: z is applied first, then y, then x.
TEST_P(EulerOrder, RotatesZThenYThenX)
{
    const auto& c = GetParam();
    auto node = Node::make();
    node->setEulerAngles(c.angles);
    // Rotating a vector shows the order directly, whatever quaternion is stored.
    expectNear(node->orientation() * c.input, c.expected);
}

// The cases with two angles give another result in the opposite order. In "xy", z turns to x about
// the y axis and the x turn leaves it there; with x first it would end at (0, -1, 0). "xOnly"
// fixes the direction of a positive turn: y goes to z.
INSTANTIATE_TEST_SUITE_P(Angles, EulerOrder,
                         ::testing::Values(EulerCase{"xy", {pi / 2, pi / 2, 0}, {0, 0, 1}, {1, 0, 0}},
                                           EulerCase{"yz", {0, pi / 2, pi / 2}, {1, 0, 0}, {0, 1, 0}},
                                           EulerCase{"xz", {pi / 2, 0, pi / 2}, {1, 0, 0}, {0, 0, 1}},
                                           EulerCase{"xOnly", {pi / 2, 0, 0}, {0, 1, 0}, {0, 0, 1}}),
                         [](const auto& info) { return info.param.name; });

// Both points are in world space.
struct LookCase {
    std::string name;
    glm::vec3 from;
    glm::vec3 target;
};

class LookAt : public ::testing::TestWithParam<LookCase> {};

TEST_P(LookAt, AimsMinusZAtTheTargetWithUpKeptUp)
{
    const auto& c = GetParam();
    auto root = Node::make();
    // The turned parent separates world from local space: a lookAt that took the target as local,
    // or stored the world rotation unchanged, would aim wrong.
    root->setOrientation(glm::angleAxis(0.5f, glm::vec3(0, 1, 0)));
    auto camera = Node::make();
    root->addChild(camera);
    camera->setWorldPosition(c.from);
    camera->lookAt(c.target);

    const glm::quat q = camera->worldOrientation();
    const glm::vec3 forward = q * glm::vec3(0, 0, -1);
    const glm::vec3 right = q * glm::vec3(1, 0, 0);
    const glm::vec3 up = q * glm::vec3(0, 1, 0);
    expectNear(forward, glm::normalize(c.target - c.from));
    // A level right vector means no roll. An upside-down camera has one too, which the check on up
    // excludes.
    EXPECT_NEAR(right.y, 0, 1e-5f) << "the horizon stays level";
    EXPECT_GT(up.y, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LookAt,
                         ::testing::Values(LookCase{"alongZ", {0, 0, 5}, {0, 0, 0}},
                                           LookCase{"orbit", {4.55f, 0.9f, 7.29f}, {0, 0.38f, 0}},
                                           LookCase{"fromBelow", {-2, -3, 1}, {0, 1, 0}}),
                         [](const auto& info) { return info.param.name; });

// Looking along the up axis leaves no sideways direction: the cross product of the two is zero,
// and normalising it would give NaN. Only the aim is checked, as any roll about it would do.
TEST(LookAt, StraightDownStaysFinite)
{
    auto camera = Node::make();
    camera->setPosition({0, 10, 0});
    camera->lookAt({0, 0, 0});
    const glm::vec3 forward = camera->worldOrientation() * glm::vec3(0, 0, -1);
    expectNear(forward, {0, -1, 0});
}

TEST(Hierarchy, ReparentingKeepsTheLocalTransform)
{
    auto a = Node::make("a");
    a->setPosition({5, 0, 0});
    auto b = Node::make("b");
    b->setScale(glm::vec3(2));
    auto child = Node::make("child");
    child->setPosition({1, 2, 3});
    a->addChild(child);
    // No removal comes first: addChild itself must take the child away from its old parent.
    b->addChild(child);

    EXPECT_TRUE(a->children().empty());
    ASSERT_EQ(b->children().size(), 1u);
    EXPECT_EQ(child->parent(), b.get());
    expectNear(child->position(), {1, 2, 3});
    // The unchanged local position (1, 2, 3) is now doubled by b; under a it stood at (6, 2, 3).
    expectNear(child->worldPosition(), {2, 4, 6});
}

TEST(Hierarchy, FindsByNameDepthFirstInChildOrder)
{
    auto root = Node::make("root");
    auto first = Node::make("first");
    auto deep = Node::make("twin");
    deep->setPosition({1, 0, 0});
    first->addChild(deep);
    auto twin = Node::make("twin");
    root->addChild(first);
    root->addChild(twin);

    // The nested twin wins although the other lies higher, because the whole branch of "first" is
    // searched before the next child. Without recursion only the direct child can be found.
    EXPECT_EQ(root->childNode("twin", true), deep);
    EXPECT_EQ(root->childNode("twin", false), twin);
    EXPECT_EQ(root->childNode("missing", true), nullptr);
}

TEST(Hierarchy, RefusesToMakeACycle)
{
    auto a = Node::make("a");
    auto b = Node::make("b");
    a->addChild(b);
    // Putting a under its own child, or under itself, must be ignored without an exception and
    // leave the tree as it was. A ring would have no top, and a walk along the parents would not
    // end.
    b->addChild(a);
    a->addChild(a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a.get());
    EXPECT_TRUE(b->children().empty());
}

} // namespace
} // namespace platform
