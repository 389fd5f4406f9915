/*
 * Pins the rate, rise step, nominal duration and title key of the three veil speeds, with the
 * duration being 20 seconds divided by the rate and rounded.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "posture/VeilSpeed.h"

namespace nulva {
namespace {

TEST(VeilSpeedTest, EachSpeedItsRateStepSecondsAndTitle)
{
    const struct {
        VeilSpeed speed;
        double rate;
        double step;
        std::int64_t seconds;
        std::string title;
    } cases[] = {
        {VeilSpeed::gentle, 0.6, 0.03, 33, "veil.speed.gentle"},
        {VeilSpeed::normal, 1.0, 0.05, 20, "veil.speed.normal"},
        // 20 / 1.6 is 12.5: halves go up, not to the even 12.
        {VeilSpeed::firm, 1.6, 0.08, 13, "veil.speed.firm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_DOUBLE_EQ(rateFactor(c.speed), c.rate);
        EXPECT_DOUBLE_EQ(riseStep(c.speed), c.step);
        // Ties the step to the rate: 0.05 * 1.6 = 0.08, so changing one without the other fails
        // here.
        EXPECT_DOUBLE_EQ(riseStep(c.speed), 0.05 * rateFactor(c.speed));
        EXPECT_EQ(nominalSeconds(c.speed), c.seconds);
        EXPECT_EQ(titleKey(c.speed), c.title);
    }
}

} // namespace
} // namespace nulva
