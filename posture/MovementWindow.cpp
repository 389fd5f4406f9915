/*
 * Keeps recent pitch and yaw pairs and judges from them whether the head moves: append drops the
 * oldest pair beyond capacity, and isMoving compares the spread of each angle with a limit of 6
 * degrees.
 */
#include "posture/MovementWindow.h"

#include <cmath>

namespace nulva {

namespace {

constexpr std::size_t fillingCount = 20;
constexpr double movingRange = 6;

// Largest minus smallest value; NaN when any value is NaN, so it never counts as movement.
template<class Values>
double range(const Values& values)
{
    double lo = values.front();
    double hi = values.front();
    for (double v : values) {
        if (std::isnan(v))
            return NAN;
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
    }
    return hi - lo;
}

void keepNewest(std::vector<double>& values, std::size_t count)
{
    if (values.size() > count)
        values.erase(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() - count));
}

} // namespace

void MovementWindow::append(double pitch, double yaw)
{
    pitches.push_back(pitch);
    yaws.push_back(yaw);
    keepNewest(pitches, capacity);
    keepNewest(yaws, capacity);
}

bool MovementWindow::isMoving() const
{
    // A window still filling counts as moving.
    if (pitches.size() < fillingCount)
        return true;
    if (range(pitches) >= movingRange)
        return true;
    const std::vector<double> unwrapped = unwrappedYaws();
    // The yaws are a public field that may be empty even when pitches is full, and range reads
    // front(), which needs at least one value.
    if (unwrapped.empty())
        return false;
    return range(unwrapped) >= movingRange;
}

// Adds whole turns to a running offset so that crossing the seam does not look like a wide swing.
// From 179 to -179 the step is -358, so the offset becomes 360 and the second yaw reads 181, a
// change of 2 degrees.
std::vector<double> MovementWindow::unwrappedYaws() const
{
    std::vector<double> result;
    result.reserve(yaws.size());
    double offset = 0;
    for (std::size_t i = 0; i < yaws.size(); ++i) {
        if (i > 0) {
            const double step = yaws[i] - yaws[i - 1];
            if (step > 180)
                offset -= 360;
            else if (step < -180)
                offset += 360;
        }
        result.push_back(yaws[i] + offset);
    }
    return result;
}

} // namespace nulva
