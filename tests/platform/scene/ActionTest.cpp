/*
 * Runs actions on a node against a virtual clock, so time passes only when a test advances it. A
 * test attaches an action, moves the loop forward and hands the loop's uptime to Scene::update,
 * which is where the effects appear. Actions report through callbacks that record calls or count
 * them, or through the node's position. The checks cover how leftover time passes between actions,
 * how loops behave with zero length or over a long run, and what a key replaces. Timing curves are
 * checked on their own, without a scene.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/VirtualRunLoop.h"
#include "platform/scene/Action.h"
#include "platform/scene/Scene.h"

namespace platform {
namespace {

// A scene on the virtual clock, stepped like a view would step it.
class ActionTest : public ::testing::Test {
protected:
    // Moves time on in frames of 1/rate, updating the scene after each. The last frame is cut
    // short to land on the end time: step(1.15, 30) makes 34 full frames and one of about half a
    // frame.
    void step(double seconds, double rate)
    {
        const double end = loop.uptime() + seconds;
        // Without the small margin, a rounding remainder in the uptime would cause one more frame
        // of almost no length.
        while (loop.uptime() + 1e-12 < end) {
            loop.advance(std::min(1.0 / rate, end - loop.uptime()));
            scene.update(loop.uptime());
        }
    }

    VirtualRunLoop loop;
    Scene scene;
    // Uses scene, so it must stay declared after it: members are initialised in the order of their
    // declaration.
    std::shared_ptr<Node> node = [this] {
        auto n = Node::make("actor");
        scene.rootNode()->addChild(n);
        return n;
    }();
};

TEST_F(ActionTest, ASubActionEndsAtItsExactTimeAndPassesTheRestOn)
{
    std::vector<std::pair<int, double>> calls;
    auto record = [&calls](int which) {
        // which is copied because the callback runs after record has returned; calls is held by
        // reference and must outlive the action.
        return Action::custom(1.0, [&calls, which](Node&, double elapsed) { calls.push_back({which, elapsed}); });
    };
    node->runAction(Action::sequence({record(1), record(2)}));
    const double start = loop.uptime();
    // The three updates must give four calls. The one at 1.3 s first finishes action 1 at exactly
    // 1.0, then gives the remaining 0.3 s to action 2. The one at 2.5 s lies past the total of 2
    // s, so action 2 stops at 1.0.
    for (const double at : {0.7, 1.3, 2.5}) {
        // advance takes a difference, so the steps are 0.7, 0.6 and 1.2 s.
        loop.advance(start + at - loop.uptime());
        scene.update(loop.uptime());
    }
    const std::vector<std::pair<int, double>> expected = {{1, 0.7}, {1, 1.0}, {2, 0.3}, {2, 1.0}};
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].first, expected[i].first) << i;
        EXPECT_NEAR(calls[i].second, expected[i].second, 1e-9) << i;
    }
    EXPECT_FALSE(node->hasActions()) << "a finished sequence is removed";
}

// A loop of glides and waits shows the same position at the same time at any frame rate.
TEST_F(ActionTest, LoopsKeepTheirPhaseAtAnyFrameRate)
{
    // The position follows from the elapsed time alone, not from the previous position, so skipped
    // frames leave no error behind. The duration must not be zero, as it is a divisor.
    auto glide = [](float from, float to, double duration) {
        return Action::custom(duration, [from, to, duration](Node& n, double elapsed) {
            n.setPosition({from + (to - from) * float(elapsed / duration), 0, 0});
        });
    };
    // One cycle takes 0.37 + 0.21 + 0.53 + 0.11 = 1.22 s and ends at 0, where it began.
    auto loopAction = Action::repeatForever(
        Action::sequence({glide(0, 1, 0.37), Action::wait(0.21), glide(1, -1, 0.53), glide(-1, 0, 0.11)}));

    std::vector<float> seen[2];
    const double rates[2] = {60, 7};
    for (int run = 0; run < 2; ++run) {
        // Each run gets its own clock and scene, so both start from the same state; the fixture's
        // are left alone.
        VirtualRunLoop own;
        Scene s;
        auto actor = Node::make();
        s.rootNode()->addChild(actor);
        // The 0.3 s lead-in makes the loop start between two frames at 7 per second (2/7 and 3/7
        // s), so the time left over in that frame has to count.
        actor->runAction(Action::sequence({glide(0, 0.5f, 0.3), loopAction}), "demo");
        const double start = own.uptime();
        for (int second = 1; second <= 9; ++second) {
            // Both rates are sampled at the same moments. At 7 frames per second the first 0.7 s
            // is four full frames and a shortened fifth of about 0.129 s.
            const double end = start + second * 0.7;
            while (own.uptime() + 1e-12 < end) {
                own.advance(std::min(1.0 / rates[run], end - own.uptime()));
                s.update(own.uptime());
            }
            seen[run].push_back(actor->position().x);
        }
    }
    for (std::size_t i = 0; i < seen[0].size(); ++i)
        EXPECT_NEAR(seen[0][i], seen[1][i], 1e-5f) << "at sample " << i;
}

TEST_F(ActionTest, AZeroLengthLoopRunsOncePerUpdateAndReturns)
{
    int count = 0;
    // A zero-length action uses up no time, so repeating it until the frame's time is spent would
    // never end. One call per update is expected instead.
    node->runAction(Action::repeatForever(Action::custom(0, [&count](Node&, double) { ++count; })));
    for (int i = 0; i < 5; ++i) {
        loop.advance(0.1);
        scene.update(loop.uptime());
    }
    EXPECT_EQ(count, 5);
    // A sequence with no actions is the same problem with nothing to call: the update must return
    // and the loop must stay attached.
    node->runAction(Action::repeatForever(Action::sequence({})), "empty");
    scene.update(loop.uptime() + 1);
    EXPECT_TRUE(node->hasAction("empty"));
}

TEST_F(ActionTest, AKeyReplacesItsRunningActionOnly)
{
    int a = 0;
    int b = 0;
    int c = 0;
    // Counter a stays at 0 because its action is replaced under "k" before the first update. The
    // action without a key, added in between, must survive that.
    node->runAction(Action::repeatForever(Action::custom(0.1, [&a](Node&, double) { ++a; })), "k");
    node->runAction(Action::repeatForever(Action::custom(0.1, [&c](Node&, double) { ++c; })));
    node->runAction(Action::repeatForever(Action::custom(0.1, [&b](Node&, double) { ++b; })), "k");
    step(0.5, 30);
    EXPECT_EQ(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_GT(c, 0);
    node->removeAction("k");
    const int before = b;
    step(0.5, 30);
    EXPECT_EQ(b, before);
}

TEST_F(ActionTest, BreathingLikeMoveLoopDoesNotDriftInAnHour)
{
    // The second half is the first one reversed, so a cycle lasts 4.6 s and its net movement is
    // zero.
    const auto up = Action::moveBy({0, 0.03f, 0}, 2.3, TimingFunction::easeInEaseOut());
    node->runAction(Action::repeatForever(Action::sequence({up, up->reversed()})), "breathe");
    step(1.15, 30);
    EXPECT_NEAR(node->position().y, 0.015f, 1e-5f) << "half way up at half the rise";
    // 3600 s is 782 whole cycles and 2.8 s; go on to a whole number of cycles.
    step(4.6 * 783 - 1.15, 30);
    // The tolerance covers all 783 cycles together: a drift of just 1e-8 per cycle would add up to
    // about 8e-6 and fail.
    EXPECT_NEAR(node->position().y, 0.0f, 1e-6f);
    EXPECT_EQ(node->position().x, 0.0f);
}

TEST(TimingFunction, CurvesKeepTheirShape)
{
    const auto in = TimingFunction::easeIn();
    const auto out = TimingFunction::easeOut();
    const auto both = TimingFunction::easeInEaseOut();
    for (const auto& f : {in, out, both, TimingFunction::linear()}) {
        // The ends are compared without tolerance: a curve must start at exactly 0 and finish at
        // exactly 1.
        EXPECT_EQ(f.value(0), 0);
        EXPECT_EQ(f.value(1), 1);
        float previous = 0;
        for (int i = 1; i <= 20; ++i) {
            const float v = f.value(float(i) / 20);
            // Twenty-one points, 0.05 apart, must never fall, so eased movement does not run
            // backwards.
            EXPECT_GE(v, previous);
            previous = v;
        }
    }
    EXPECT_NEAR(both.value(0.5f), 0.5f, 1e-4f);
    EXPECT_LT(in.value(0.5f), 0.5f);
    EXPECT_GT(out.value(0.5f), 0.5f);
    // (0.42, 0, 1, 1) and (0, 0, 0.58, 1) mirror each other through the centre.
    for (const float t : {0.1f, 0.3f, 0.5f, 0.8f})
        EXPECT_NEAR(in.value(t), 1 - out.value(1 - t), 1e-4f) << t;
}

} // namespace
} // namespace platform
