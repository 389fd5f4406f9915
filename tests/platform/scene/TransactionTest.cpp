/*
 * Checks how values set inside a Transaction glide from old to new. A property has two readings:
 * the plain getter gives the new value at once, while the presentation getter gives the value
 * shown at the time passed in. Time comes from a virtual loop that moves only when a test advances
 * it, so most tests ask about future moments without waiting. A transaction covers the sets made
 * in its scope, hence the inner braces.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/foundation/VirtualRunLoop.h"
#include "platform/scene/Material.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transaction.h"

namespace platform {
namespace {

class TransactionTest : public ::testing::Test {
protected:
    double now() const { return loop.uptime(); }

    // Declared before the scene and the node, so the virtual clock is there first and goes last.
    VirtualRunLoop loop;
    Scene scene;
    // The initialiser uses scene, so this member must stay below it.
    std::shared_ptr<Node> node = [this] {
        auto n = Node::make();
        scene.rootNode()->addChild(n);
        return n;
    }();
};

TEST_F(TransactionTest, EaseOutGlideAtStartHalfAndEnd)
{
    const double start = now();
    {
        Transaction transaction(1.0, TimingFunction::easeOut());
        node->setPosition({10, 0, 0});
        EXPECT_EQ(node->position().x, 10) << "reads give the new value at once";
    }
    EXPECT_NEAR(node->presentationPosition(start).x, 0, 1e-6f);
    EXPECT_NEAR(node->presentationPosition(start + 0.5).x, 10 * TimingFunction::easeOut().value(0.5f), 1e-4f);
    EXPECT_GT(node->presentationPosition(start + 0.5).x, 5) << "ease-out runs ahead at half time";
    EXPECT_NEAR(node->presentationPosition(start + 1.0).x, 10, 1e-6f);
    EXPECT_TRUE(scene.isAnimating(start + 0.5));
    // The end is exclusive: at exactly one second the value has arrived and nothing counts as
    // animating.
    EXPECT_FALSE(scene.isAnimating(start + 1.0));
}

TEST_F(TransactionTest, APlainSetCancelsOnlyItsOwnProperty)
{
    auto other = Node::make();
    scene.rootNode()->addChild(other);
    const double start = now();
    {
        Transaction transaction(0.4, TimingFunction::easeOut());
        node->setPosition({1, 0, 0});
        node->setOrientation(glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
        other->setPosition({0, 2, 0});
    }
    node->setPosition({3, 0, 0});
    EXPECT_EQ(node->presentationPosition(start + 0.1).x, 3) << "the plain set shows at once";
    // A quarter of the 0.4 seconds has passed, so the angle must lie strictly between 0 and the
    // full 1 radian.
    const glm::quat halfway = node->presentationOrientation(start + 0.1);
    EXPECT_LT(std::fabs(glm::angle(halfway)), 0.99f) << "the orientation keeps gliding";
    EXPECT_GT(std::fabs(glm::angle(halfway)), 0.01f);
    EXPECT_LT(other->presentationPosition(start + 0.1).y, 2.0f) << "another node keeps gliding";
    {
        // A transaction of no duration acts like a plain set and ends the running glide.
        Transaction immediate(0);
        node->setOrientation(glm::quat(1, 0, 0, 0));
    }
    EXPECT_EQ(node->presentationOrientation(start + 0.1), glm::quat(1, 0, 0, 0));
}

TEST_F(TransactionTest, ANewGlideStartsFromTheValueShown)
{
    {
        Transaction transaction(1.0);
        node->setPosition({10, 0, 0});
    }
    loop.advance(0.5);
    const float shown = node->presentationPosition(now()).x;
    {
        Transaction transaction(1.0);
        node->setPosition({0, 0, 0});
    }
    EXPECT_NEAR(node->presentationPosition(now()).x, shown, 1e-5f);
    // The new glide runs from the value shown, not from 10, and is half-way to 0 after half its
    // second.
    EXPECT_NEAR(node->presentationPosition(now() + 0.5).x, shown / 2, 1e-4f);
}

TEST_F(TransactionTest, RotationsGlideAlongTheArc)
{
    const double start = now();
    {
        Transaction transaction(1.0);
        node->setOrientation(glm::angleAxis(std::numbers::pi_v<float> / 2, glm::vec3(0, 1, 0)));
    }
    const glm::quat half = node->presentationOrientation(start + 0.5);
    EXPECT_NEAR(glm::angle(half), std::numbers::pi_v<float> / 4, 1e-4f);
    const glm::vec3 axis = glm::axis(half);
    EXPECT_NEAR(axis.y, 1, 1e-4f);
}

TEST_F(TransactionTest, MaterialColourGlides)
{
    // The material belongs to no node or scene and still glides.
    auto material = Material::make(Color::fromSrgb8(200, 100, 50));
    const double start = now();
    {
        Transaction transaction(0.35, TimingFunction::easeOut());
        material->setDiffuse(Color::fromSrgb8(0, 100, 250));
    }
    EXPECT_EQ(material->diffuse(), Color::fromSrgb8(0, 100, 250));
    EXPECT_NEAR(material->presentationDiffuse(start).r, 200 / 255.0f, 1e-6f);
    const float mid = material->presentationDiffuse(start + 0.175).r;
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 200 / 255.0f);
    EXPECT_EQ(material->presentationDiffuse(start + 0.35), Color::fromSrgb8(0, 100, 250));
}

TEST_F(TransactionTest, UpdateDropsFinishedGlides)
{
    {
        Transaction transaction(0.2);
        node->setScale({2, 2, 2});
    }
    EXPECT_TRUE(node->isAnimating(now()));
    loop.advance(0.3);
    scene.update(now());
    // Asks about a moment before the glide's end, so the answer must come from the glide being
    // gone and not from its time having run out.
    EXPECT_FALSE(node->isAnimating(now() - 1)) << "nothing left to glide, whatever the time";
}

} // namespace
} // namespace platform
