/*
 * Turns pitch samples into the beginning and the end of a slouch, using two start times in sample
 * time: droppedSince for the running hold and aboveSince for a brief rise that does not break it
 * yet. update does nothing until a baseline is set. A slouch ends at a lower line than the one
 * where it begins, so a head hovering at the threshold does not flip the state.
 */
#include "posture/PostureDetector.h"

namespace nulva {

std::optional<PostureDetector::State> PostureDetector::update(double pitch, double time)
{
    if (!baselinePitch)
        return std::nullopt;

    // Nothing is known about the head during a long gap, so a hold may not run across it. The
    // state stays, so a slouch survives the gap.
    if (lastSample && time - *lastSample > gapSeconds) {
        droppedSince.reset();
        aboveSince.reset();
    }
    lastSample = time;

    const double d = drop(pitch);

    switch (state) {
    case State::uncalibrated:
        return std::nullopt;

    case State::upright:
        // A NaN drop fails this test and so counts as not dropped.
        if (d >= thresholdDegrees) {
            // The grace can run out between two samples. With the defaults, a rise seen at 5.0 and
            // a new drop at 6.6 starts the hold afresh, while a drop at 6.0 continues it.
            if (aboveSince && time - *aboveSince >= dipGraceSeconds)
                droppedSince.reset();
            aboveSince.reset();
            if (!droppedSince)
                droppedSince = time;
            if (time - *droppedSince >= holdSeconds) {
                state = State::slouching;
                droppedSince.reset();
                aboveSince.reset();
                return State::slouching;
            }
            return std::nullopt;
        }
        if (!droppedSince)
            return std::nullopt;
        if (!aboveSince)
            aboveSince = time;
        if (time - *aboveSince >= dipGraceSeconds) {
            droppedSince.reset();
            aboveSince.reset();
        }
        return std::nullopt;

    // With the defaults a slouch begins at 15 degrees and ends below 10.
    case State::slouching:
        // Strictly below the recovery line; a NaN drop cannot end the slouch.
        if (d < thresholdDegrees - recoveryMarginDegrees) {
            state = State::upright;
            droppedSince.reset();
            aboveSince.reset();
            return State::upright;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

double PostureDetector::drop(double pitch) const
{
    const double baseline = baselinePitch.value_or(0);
    return headDownIsPositive ? pitch - baseline : baseline - pitch;
}

bool PostureDetector::isDrifting() const
{
    // False during a dip, although the hold is still counting.
    return state == State::upright && droppedSince && !aboveSince;
}

void PostureDetector::clearTimers()
{
    droppedSince.reset();
    aboveSince.reset();
    lastSample.reset();
    // A slouch in progress ends here without update reporting it.
    state = baselinePitch ? State::upright : State::uncalibrated;
}

void PostureDetector::adoptBaseline(double pitch)
{
    baselinePitch = pitch;
    state = State::upright;
    droppedSince.reset();
    aboveSince.reset();
}

void PostureDetector::resetToDefaults()
{
    *this = PostureDetector{};
}

} // namespace nulva
