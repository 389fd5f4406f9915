#pragma once

#include <optional>

namespace nulva {

// Decides, sample by sample, when a forward drop of the head has lasted long enough to be a
// slouch and when the slouch is over. Times are sample uptimes (monotonic seconds), never
// wall-clock dates; angles are degrees. The owner writes the fields directly.
struct PostureDetector {
    enum class State {
        uncalibrated,
        upright,
        slouching,
    };

    double thresholdDegrees = 15;
    double holdSeconds = 10;
    double recoveryMarginDegrees = 5;
    double dipGraceSeconds = 1.5;
    double gapSeconds = 2;
    bool headDownIsPositive = false;
    std::optional<double> baselinePitch;
    State state = State::uncalibrated;
    std::optional<double> droppedSince;
    std::optional<double> aboveSince;
    std::optional<double> lastSample;

    // Takes in one sample; returns slouching when a slouch begins, upright when it ends,
    // nothing otherwise.
    std::optional<State> update(double pitch, double time);

    // Forward drop of a pitch from the baseline (positive = head dropped). Needs a baseline.
    double drop(double pitch) const;

    // The head is dropped now and the hold is running.
    bool isDrifting() const;

    // Forgets the running timers and the last sample time.
    void clearTimers();
    // Takes a new upright pitch; the last sample time is kept.
    void adoptBaseline(double pitch);
    // Every field back to its default (the baseline is gone).
    void resetToDefaults();
};

} // namespace nulva
