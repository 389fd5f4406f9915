/*
 * Checks the veil's arithmetic step by step: a model, its inputs, an uptime and a time step go in,
 * and a new model comes out with its coverage and the uptime at which the slouch episode began. A
 * table covers resets, receding, the onset delay and the rise to a target; further tests take the
 * formulas alone and the equality of models.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "nudges/VeilModel.h"

namespace nulva {
namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Tracking is on; the inputs not set here, the threshold among them, keep their defaults.
VeilInputs slouched(double drop, double load = 0, VeilSpeed speed = VeilSpeed::normal)
{
    VeilInputs inputs;
    inputs.tracking = true;
    inputs.drop = drop;
    inputs.load = load;
    inputs.speed = speed;
    return inputs;
}

// Works on a copy, so a table row can alter one field in place.
template<class Change>
VeilInputs with(VeilInputs inputs, Change change)
{
    change(inputs);
    return inputs;
}

// One step at uptime 100 from a model, over the defaults' threshold 15 and hold 15 (onset 5 s).
TEST(VeilModelTest, StepFollowsTheRulesInOrder)
{
    // At uptime 100 these episodes are 20 s and 10 s old, both past the onset delay.
    const VeilModel risen{0.7, 80.0};
    const VeilModel rising{0.2, 90.0};
    // Receding gives 0.7 - 0.3 x 2/3 = 0.5. An episode from 95.5 is 4.5 s old and still waits; one
    // from 95.0 is exactly 5 s old and rises 0.4 x 0.0375 = 0.015. The late tick counts as 0.5 s:
    // 0.2 + 0.01875 = 0.21875. From 0.409 that same step would overshoot, so it ends at the
    // target, 0.409375.
    const struct {
        std::string name;
        VeilModel from;
        VeilInputs inputs;
        double dt;
        VeilModel expected;
    } cases[] = {
        {"not tracking resets at once", risen, with(slouched(25), [](auto& i) { i.tracking = false; }), 0.1, {}},
        {"disabled resets at once", risen, with(slouched(25), [](auto& i) { i.enabled = false; }), 0.1, {}},
        {"quiet time resets at once", risen, with(slouched(25), [](auto& i) { i.quiet = true; }), 0.1, {}},
        {"no drop resets at once", risen, with(slouched(25), [](auto& i) { i.drop.reset(); }), 0.1, {}},
        {"below the threshold recedes two thirds a second", risen, slouched(10), 0.3, {0.5, std::nullopt}},
        {"a drop that is not a number counts as below", risen, slouched(notANumber), 0.3, {0.5, std::nullopt}},
        {"a threshold that is not a number counts as below", risen,
         with(slouched(25), [](auto& i) { i.threshold = notANumber; }), 0.3, {0.5, std::nullopt}},
        {"receding stops at 0", {0.01, std::nullopt}, slouched(0), 0.3, {0.0, std::nullopt}},
        {"at the threshold the episode starts", {}, slouched(15), 0.1, {0.0, 100.0}},
        {"inside the onset delay nothing moves", {0.0, 95.5}, slouched(25), 0.1, {0.0, 95.5}},
        {"after the delay it rises 0.0375 a second", {0.0, 95.0}, slouched(20), 0.4, {0.015, 95.0}},
        {"at full load twice as fast", rising, slouched(20, 1.0), 0.4, {0.23, 90.0}},
        {"a load above 1 counts as 1", rising, slouched(20, 7.0), 0.4, {0.23, 90.0}},
        {"a negative load counts as 0", rising, slouched(20, -1.0), 0.4, {0.215, 90.0}},
        {"a load that is not a number counts as 0", rising, slouched(20, notANumber), 0.4, {0.215, 90.0}},
        {"gentle rises 0.0225 a second", rising, slouched(20, 0, VeilSpeed::gentle), 0.4, {0.209, 90.0}},
        {"firm rises 0.06 a second", rising, slouched(20, 0, VeilSpeed::firm), 0.4, {0.224, 90.0}},
        {"a late tick moves half a second", rising, slouched(20), 2.0, {0.21875, 90.0}},
        {"a negative dt moves nothing", rising, slouched(20), -3.0, rising},
        {"a dt that is not a number moves nothing", rising, slouched(20), notANumber, rising},
        {"the rise stops at the target", {0.409, 90.0}, slouched(20), 0.5, {0.409375, 90.0}},
        {"a shallower slouch recedes to its target", risen, slouched(20), 0.3, {0.5, 80.0}},
        {"and not below it", {0.42, 80.0}, slouched(20), 0.3, {0.409375, 80.0}},
        {"twenty degrees past targets all of it", {0.99, 80.0}, slouched(35), 0.5, {1.0, 80.0}},
        {"an endless drop too", {0.99, 80.0}, slouched(inf), 0.5, {1.0, 80.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VeilModel next = c.from.advanced(c.inputs, 100.0, c.dt);
        EXPECT_NEAR(next.coverage, c.expected.coverage, 1e-12);
        // Compared exactly: in these rows the start is carried over, set to the uptime or cleared,
        // with no arithmetic on it.
        EXPECT_EQ(next.overSince, c.expected.overSince);
    }
}

TEST(VeilModelTest, TargetDelayAndLoadFactor)
{
    // With u = (drop - threshold) / 20, held to 0..1, these values fit 0.3 + 0.7 x (3u^2 - 2u^3):
    // a drop of 20 has u = 0.25, giving 0.3 + 0.7 x 0.15625 = 0.409375.
    EXPECT_DOUBLE_EQ(VeilModel::target(15, 15), 0.3);
    EXPECT_DOUBLE_EQ(VeilModel::target(20, 15), 0.409375);
    EXPECT_DOUBLE_EQ(VeilModel::target(25, 15), 0.65);
    EXPECT_DOUBLE_EQ(VeilModel::target(35, 15), 1.0);
    EXPECT_DOUBLE_EQ(VeilModel::target(90, 15), 1.0);

    // These fit a third of the hold, but not under 2 s: a hold of 3 would otherwise give 1.
    EXPECT_DOUBLE_EQ(VeilModel::onsetDelay(15), 5.0);
    EXPECT_DOUBLE_EQ(VeilModel::onsetDelay(3), 2.0);
    EXPECT_DOUBLE_EQ(VeilModel::onsetDelay(notANumber), 2.0);

    // These fit 0.75 + 0.75 x load, with the load first held to 0..1.
    EXPECT_DOUBLE_EQ(VeilModel::loadFactor(0.5), 1.125);
    EXPECT_DOUBLE_EQ(VeilModel::loadFactor(-inf), 0.75);
    EXPECT_DOUBLE_EQ(VeilModel::loadFactor(inf), 1.5);
}

TEST(VeilModelTest, EqualWhenCoverageAndEpisodeStartAre)
{
    EXPECT_EQ((VeilModel{0.5, std::nullopt}), (VeilModel{0.5, std::nullopt}));
    EXPECT_NE((VeilModel{0.5, 3.0}), (VeilModel{0.5, std::nullopt}));
    EXPECT_NE((VeilModel{0.5, 3.0}), (VeilModel{0.4, 3.0}));
}

} // namespace
} // namespace nulva
