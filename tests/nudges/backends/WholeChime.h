#pragma once

#include <cmath>

#include <gtest/gtest.h>

#include "tests/platform/backends/MonitorRecording.h"

namespace nulva::test {

// The chime at half volume as a sink's monitor records it: 0.58 s above 0.005, a quarter of its
// energy, half its peak, the channels alike. A busy machine may starve the stream, and the sink
// then plays silence inside the burst: the energy and peak say the chime was heard whole, the
// length only that it was not cut short.
inline testing::AssertionResult isWholeChimeAtHalfVolume(const platform::Burst& burst)
{
    testing::AssertionResult faults = testing::AssertionFailure();
    bool failed = false;
    auto check = [&](bool good, const char* what, double value) {
        if (!good) {
            failed = true;
            faults << what << " " << value << "; ";
        }
    };
    check(burst.length() >= 0.57 && burst.length() < 0.85, "length", burst.length());
    for (int channel = 0; channel < 2; ++channel) {
        check(std::fabs(burst.energy[channel] - 73.9) <= 73.9 * 0.05, channel ? "energy right" : "energy left",
              burst.energy[channel]);
        check(std::fabs(burst.peak[channel] - 0.2005) <= 0.2005 * 0.02, channel ? "peak right" : "peak left",
              burst.peak[channel]);
    }
    check(burst.channelDifference < 1e-6f, "channel difference", burst.channelDifference);
    return failed ? faults : testing::AssertionSuccess();
}

} // namespace nulva::test
