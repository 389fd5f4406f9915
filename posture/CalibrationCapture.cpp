/*
 * Judges timed head attitudes for stillness and averages them into a baseline. add() keeps a
 * sliding window, cuts it down to the newest sample on movement, and answers with progress, a
 * result or a failure. The first sample fixes the start, which is not reset, so a new calibration
 * needs a new object.
 */
#include "posture/CalibrationCapture.h"

#include <algorithm>
#include <cmath>

namespace nulva {

namespace {

constexpr double windowSeconds = 1.5;
// This is 1.425 s: older samples are trimmed, so the window seldom spans exactly 1.5 s.
constexpr double doneSpan = 0.95 * windowSeconds;
constexpr double timeoutSeconds = 6.0;
constexpr double pitchTolerance = 3.0;
constexpr double rollTolerance = 4.0;
constexpr double lookingDownPitch = -28.0;

// max - min; not a number when any value is not a number.
template<class Get>
double range(const std::vector<CalibrationCapture::TimedAttitude>& samples, Get get)
{
    double lo = get(samples.front());
    double hi = lo;
    for (const auto& sample : samples) {
        const double v = get(sample);
        // std::min and std::max would drop a NaN here, and the window could pass as still.
        if (std::isnan(v))
            return v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return hi - lo;
}

// A range that is not a number counts as exceeding the tolerance.
bool exceeds(double value, double tolerance)
{
    return !(value <= tolerance);
}

} // namespace

CalibrationCapture::Result CalibrationCapture::add(double time, const HeadAttitude& attitude)
{
    if (!m_startedAt)
        m_startedAt = time;
    m_samples.push_back({time, attitude});
    // The sample just added has age 0 and stays, so range() finds a first element.
    std::erase_if(m_samples, [time](const TimedAttitude& s) { return time - s.time > windowSeconds; });

    const double span = m_samples.back().time - m_samples.front().time;
    const bool timedOut = time - *m_startedAt >= timeoutSeconds;

    const double pitchRange = range(m_samples, [](const TimedAttitude& s) { return s.attitude.pitch; });
    const double rollRange = range(m_samples, [](const TimedAttitude& s) { return s.attitude.roll; });
    if (exceeds(pitchRange, pitchTolerance) || exceeds(rollRange, rollTolerance)) {
        // The start time is kept: movement at 5 s leaves a span of 1 s at 6 s, which fails as
        // moving.
        m_samples = {TimedAttitude{time, attitude}};
        if (timedOut)
            return Failure::moving;
        return Progress{0};
    }

    // Checked before the timeout, so a window that fills on the timed-out sample still counts.
    if (span >= doneSpan) {
        double pitchSum = 0;
        double rollSum = 0;
        for (const auto& sample : m_samples) {
            pitchSum += sample.attitude.pitch;
            rollSum += sample.attitude.roll;
        }
        const double count = double(m_samples.size());
        const double pitch = pitchSum / count;
        const double roll = rollSum / count;
        if (pitch < lookingDownPitch)
            return Failure::lookingDown;
        return Done{pitch, roll};
    }

    if (timedOut)
        return Failure::moving;
    return Progress{std::min(span / windowSeconds, 1.0)};
}

} // namespace nulva
