#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace nulva {

// Derives an upright baseline from the pitch and roll seen while tracking, one sample a
// second: the 85th percentile of the pitch and the median of the roll over the last twenty
// minutes. Early estimates follow freely; settled ones only raise the pitch, by half of a
// rise beyond a dead band.
class UprightLearner {
public:
    // Samples before the first estimate.
    static constexpr std::size_t firstEstimateSamples = 120;

    struct Estimate {
        double pitch = 0;
        double roll = 0;
        bool operator==(const Estimate&) const = default;
    };

    // Takes one sample; answers whether the estimate changed. A value that is not finite
    // is refused (answer false, nothing kept).
    bool add(double pitch, double roll);

    // Starts afresh: empty windows and counters, early phase (unless manual).
    void startAfresh(const std::optional<Estimate>& seed, bool manual);
    // Carries on after a short loss: windows kept, settled phase.
    void resume(const std::optional<Estimate>& seed, bool manual);
    // A manual calibration becomes the estimate; the windows stay.
    void adoptManualCalibration(const Estimate& estimate);
    // Back to nothing: no estimate, empty windows.
    void forget();

    const std::optional<Estimate>& estimate() const { return m_estimate; }
    std::size_t sampleCount() const { return m_pitches.size(); }
    int sinceConnect() const { return m_sinceConnect; }
    int sinceRecompute() const { return m_sinceRecompute; }
    bool isManual() const { return m_isManual; }

    // Linear interpolation between the closest ranks; 0 for an empty list.
    static double percentile(std::vector<double> values, double q);

private:
    std::optional<Estimate> m_estimate;
    std::deque<double> m_pitches;
    std::deque<double> m_rolls;
    int m_sinceConnect = 0;
    int m_sinceRecompute = 0;
    bool m_isManual = false;
};

} // namespace nulva
