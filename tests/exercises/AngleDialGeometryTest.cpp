/*
 * Pins the dial's numbers at three stages: head angle to dial value, dial value to screen angle,
 * and screen angle to a point on the arc. Screen angles are degrees that grow clockwise from three
 * o'clock, because y runs downwards, so the top is -90. The expected numbers are literals, so a
 * changed scale, limit or sign shows up here.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "exercises/AngleDialGeometry.h"

namespace nulva {
namespace {

using Axis = AngleDialAxis;

TEST(AngleDialGeometryTest, DialValuesMirrorScaleAndClamp)
{
    // The scale is 1.4 with a limit of 70 either way: 10 gives 14, while 60 would give 84 and
    // stops at 70. Turn flips the sign; tilt and nod keep it.
    const struct {
        Axis axis;
        double angle;
        double value;
    } cases[] = {
        {Axis::tilt, 60, 70},
        {Axis::turn, 60, -70},
        {Axis::nod, -60, -70},
        {Axis::tilt, 10, 14},
        {Axis::turn, -10, 14},
        {Axis::nod, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(AngleDialGeometry::dialValue(c.axis, c.angle), c.value, 1e-9) << int(c.axis) << " " << c.angle;
}

TEST(AngleDialGeometryTest, BandsAndTrackRunFromTheSmallerScreenAngle)
{
    // A band covers 0.75 to 1.15 of the target: for 20 that is 15 to 23, and times 1.4 it is 21 to
    // 32.2. For 60 the far end would be 96.6 and stops at 70. Where the sign flips, the ends swap
    // so that start stays the smaller.
    const struct {
        Axis axis;
        double target;
        double start, end; // screen angles
    } cases[] = {
        {Axis::tilt, 20, 21 - 90, 32.2 - 90},
        {Axis::turn, 20, -32.2 - 90, -21 - 90},
        {Axis::turn, 40, -64.4 - 90, -42 - 90},
        {Axis::tilt, 60, 63 - 90, 70 - 90}, // the far end clamped
        {Axis::nod, 20, -32.2, -21},
        {Axis::nod, -20, 21, 32.2},
    };
    for (const auto& c : cases) {
        const auto band = AngleDialGeometry::band(c.axis, c.target);
        EXPECT_NEAR(band.start, c.start, 1e-9) << int(c.axis) << " " << c.target;
        EXPECT_NEAR(band.end, c.end, 1e-9) << int(c.axis) << " " << c.target;
    }
    const auto track = AngleDialGeometry::track(Axis::tilt);
    EXPECT_DOUBLE_EQ(track.start, -160);
    EXPECT_DOUBLE_EQ(track.end, -20);
    // Drawn counter-clockwise: start at the negated screen angle, sweep clockwise (negative).
    EXPECT_DOUBLE_EQ(track.counterClockwiseStart(), 160);
    EXPECT_DOUBLE_EQ(track.counterClockwiseSweep(), -140);
    const auto nodTrack = AngleDialGeometry::track(Axis::nod);
    EXPECT_DOUBLE_EQ(nodTrack.start, -70);
    EXPECT_DOUBLE_EQ(nodTrack.end, 70);
}

TEST(AngleDialGeometryTest, PointsSitOnTheArc)
{
    const AngleDialGeometry dial{200, 100};
    EXPECT_DOUBLE_EQ(dial.center().x, 100);
    EXPECT_DOUBLE_EQ(dial.center().y, 44);
    EXPECT_DOUBLE_EQ(dial.radius(), 42);

    auto near = [](AngleDialGeometry::Point p, double x, double y) { return std::abs(p.x - x) < 1e-9 && std::abs(p.y - y) < 1e-9; };
    // The top of the arc is the centre's y less the radius: 44 - 42 = 2.
    EXPECT_TRUE(near(dial.point(Axis::tilt, 0), 100, 2)) << "0 at the top";
    EXPECT_TRUE(near(dial.point(Axis::nod, 0), 142, 44)) << "nod: 0 at three o'clock";
    const auto up = dial.point(Axis::nod, AngleDialGeometry::dialValue(Axis::nod, 10));
    EXPECT_LT(up.y, 44) << "a positive nod is above the centre";
    const auto right = dial.point(Axis::tilt, AngleDialGeometry::dialValue(Axis::tilt, 10));
    EXPECT_GT(right.x, 100) << "a positive tilt goes right";
    const auto turned = dial.point(Axis::turn, AngleDialGeometry::dialValue(Axis::turn, 10));
    EXPECT_LT(turned.x, 100) << "a positive turn goes left";
    const auto end = dial.point(Axis::tilt, 70);
    EXPECT_TRUE(near(dial.point(Axis::tilt, AngleDialGeometry::dialValue(Axis::tilt, 60)), end.x, end.y))
        << "60 degrees drawn at the +70 end";
}

} // namespace
} // namespace nulva
