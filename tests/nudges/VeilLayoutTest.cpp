#include <gtest/gtest.h>

#include "nudges/VeilLayout.h"

namespace nulva {
namespace {

// A 900-high screen and a 30-high hint: the hint rides 28 below the edge, never lower than
// 24 above the bottom, and shows only above 12 %.
TEST(VeilLayoutTest, CurtainAndHintFollowTheCoverage)
{
    const struct {
        double coverage;
        double curtainTop;
        double hintTop;
        double hintOpacity;
    } cases[] = {
        {0.0, 900, 846, 0},
        {0.12, 792, 820, 0},
        {0.1201, 791.91, 819.91, 1},
        {0.5, 450, 478, 1},
        {1.0, 0, 28, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coverage);
        EXPECT_NEAR(VeilLayout::curtainTop(900, c.coverage), c.curtainTop, 1e-9);
        EXPECT_NEAR(VeilLayout::hintTop(900, c.coverage, 30), c.hintTop, 1e-9);
        EXPECT_EQ(VeilLayout::hintOpacity(c.coverage), c.hintOpacity);
    }
    // In the bottom-left terms of the design: at 0.5 the hint's bottom is 450 - 30 - 28 up.
    EXPECT_DOUBLE_EQ(900 - (VeilLayout::hintTop(900, 0.5, 30) + 30), 450.0 - 30 - 28);
    EXPECT_DOUBLE_EQ(VeilLayout::hintLeft(1440, 200), 620);
}

} // namespace
} // namespace nulva
