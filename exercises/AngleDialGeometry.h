#pragma once

namespace nulva {

// Which head rotation the angle dial shows.
enum class AngleDialAxis {
    tilt,
    turn,
    nod,
};

// The angle dial's layout for a view of a given size: a 140-degree arc about a centre, on
// which head angles are placed. Screen angles are degrees, clockwise from three o'clock
// (y grows downward).
struct AngleDialGeometry {
    static constexpr double scale = 1.4;
    static constexpr double maximum = 70;
    static constexpr double bandLow = 0.75;
    static constexpr double bandHigh = 1.15;

    struct Point {
        double x = 0;
        double y = 0;
    };

    // From the smaller to the larger screen angle, clockwise.
    struct Arc {
        double start = 0;
        double end = 0;

        // The same arc in the counter-clockwise convention of most drawing libraries.
        double counterClockwiseStart() const { return -start; }
        double counterClockwiseSweep() const { return -(end - start); }
    };

    double width = 0;
    double height = 0;

    Point center() const;
    double radius() const;
    // Where dial value m lies on the arc.
    Point point(AngleDialAxis axis, double m) const;

    // A head angle on the dial: mirrored for a turn, scaled by 1.4, clamped to ±70.
    static double dialValue(AngleDialAxis axis, double angle);
    // 0 at the top, positive to the right (tilt, turn); 0 at three o'clock, positive up (nod).
    static double screenAngle(AngleDialAxis axis, double m);
    // Between two dial values.
    static Arc arc(AngleDialAxis axis, double a, double b);
    static Arc track(AngleDialAxis axis);
    // Where the target counts as reached, 0.75 to 1.15 of the target angle.
    static Arc band(AngleDialAxis axis, double target);
};

} // namespace nulva
