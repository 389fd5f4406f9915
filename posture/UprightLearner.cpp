/*
 * Keeps sliding windows of pitch and roll and derives the upright estimate from them. add() takes
 * each sample, trims the windows and recomputes when enough samples have come since the last time:
 * every 30 in the early phase, every 60 once settled. Its answer tells the caller when there is a
 * new estimate to store. The other methods decide what survives a reconnection or a calibration.
 */
#include "posture/UprightLearner.h"

#include <algorithm>
#include <cmath>

namespace nulva {

namespace {

constexpr std::size_t windowLength = 1200;
constexpr int earlyPhaseSamples = 300;
constexpr int earlyInterval = 30;
constexpr std::size_t earlyMinimum = 60;
constexpr int settledInterval = 60;
constexpr std::size_t settledMinimum = 120;
constexpr double pitchQuantile = 0.85;
constexpr double pitchLimit = 25;
constexpr double deadBand = 2;
constexpr double rollSmoothing = 0.3;
constexpr double smallestChange = 0.1;
// Resuming puts the learner straight into the settled phase.
constexpr int resumedSinceConnect = earlyPhaseSamples + 1;

double pitchStatistic(const std::deque<double>& pitches)
{
    // The clamp keeps an extreme posture from pushing the pitch statistic outside -25 to 25.
    return std::clamp(UprightLearner::percentile({pitches.begin(), pitches.end()}, pitchQuantile), -pitchLimit,
        pitchLimit);
}

double rollStatistic(const std::deque<double>& rolls)
{
    return UprightLearner::percentile({rolls.begin(), rolls.end()}, 0.5);
}

} // namespace

double UprightLearner::percentile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // For 120 values and q = 0.85 the position is 101.15, so the result lies 15 % of the way from
    // values[101] to values[102]. A q from 0 to 1 keeps both indexes inside the list.
    const double position = q * double(n - 1);
    const std::size_t lo = std::size_t(std::floor(position));
    const std::size_t hi = std::min(lo + 1, n - 1);
    return values[lo] + (values[hi] - values[lo]) * (position - double(lo));
}

bool UprightLearner::add(double pitch, double roll)
{
    // Sorting a window with a NaN in it is undefined, and the estimate would go to the store.
    if (!std::isfinite(pitch) || !std::isfinite(roll))
        return false;

    m_pitches.push_back(pitch);
    m_rolls.push_back(roll);
    while (m_pitches.size() > windowLength) {
        m_pitches.pop_front();
        m_rolls.pop_front();
    }
    m_sinceConnect += 1;
    m_sinceRecompute += 1;

    if (!m_estimate) {
        // After resume() without a seed the kept window may already be long enough; the next
        // sample then gives an estimate at once.
        if (m_pitches.size() < firstEstimateSamples)
            return false;
        m_estimate = Estimate{pitchStatistic(m_pitches), rollStatistic(m_rolls)};
        m_sinceRecompute = 0;
        return true;
    }

    const Estimate old = *m_estimate;
    // A manual estimate counts as settled from the start, so early samples cannot replace its
    // pitch outright.
    const bool settled = m_sinceConnect > earlyPhaseSamples || m_isManual;
    if (settled) {
        if (m_sinceRecompute < settledInterval || m_pitches.size() < settledMinimum)
            return false;
    } else {
        if (m_sinceRecompute < earlyInterval || m_pitches.size() < earlyMinimum)
            return false;
    }

    // Reset even if the change proves too small below, so the next attempt waits a full interval.
    m_sinceRecompute = 0;
    const double m = pitchStatistic(m_pitches);
    const double r = rollStatistic(m_rolls);

    double newPitch = old.pitch;
    // Early, the statistic replaces the pitch. Settled, an old pitch of 10 and a statistic of 16
    // give 10 + (16 - 10 - 2) * 0.5 = 12; a statistic of 12 or less changes nothing.
    if (!settled)
        newPitch = m;
    else if (m > old.pitch + deadBand)
        newPitch = old.pitch + (m - old.pitch - deadBand) * 0.5;
    // Roll moves 30 % of the way in both phases and directions: from 0 towards 5 gives 1.5.
    const double newRoll = old.roll + (r - old.roll) * rollSmoothing;

    if (std::abs(newPitch - old.pitch) < smallestChange && std::abs(newRoll - old.roll) < smallestChange)
        return false;
    m_estimate = Estimate{newPitch, newRoll};
    return true;
}

void UprightLearner::startAfresh(const std::optional<Estimate>& seed, bool manual)
{
    m_pitches.clear();
    m_rolls.clear();
    m_sinceConnect = 0;
    m_sinceRecompute = 0;
    // A seed skips the wait for a first estimate: the next recompute comes at 60 samples, or at
    // 120 if manual.
    m_estimate = seed;
    m_isManual = manual;
}

void UprightLearner::resume(const std::optional<Estimate>& seed, bool manual)
{
    m_estimate = seed;
    m_isManual = manual;
    m_sinceConnect = resumedSinceConnect;
}

void UprightLearner::adoptManualCalibration(const Estimate& estimate)
{
    m_estimate = estimate;
    m_isManual = true;
}

void UprightLearner::forget()
{
    m_pitches.clear();
    m_rolls.clear();
    m_estimate.reset();
    m_sinceConnect = 0;
    m_sinceRecompute = 0;
    m_isManual = false;
}

} // namespace nulva
