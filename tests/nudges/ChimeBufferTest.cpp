/*
 * Pins the chime's samples: fixed values at chosen frames, equal channels, a silent tail, and the
 * peak and energy of the whole buffer, so a change between the chosen frames shows too. A second
 * test checks that the shared buffer is one object.
 */
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "nudges/ChimeBuffer.h"

namespace nulva {
namespace {

TEST(ChimeBufferTest, MatchesTheReferenceSamplesBitForBitInBothChannels)
{
    const auto chime = ChimeBuffer::make();
    ASSERT_EQ(chime->frameLength(), 26460u);
    EXPECT_EQ(chime->format(), (platform::PcmFormat{44100.0, 2}));
    EXPECT_DOUBLE_EQ(chime->duration(), 0.6);

    // Computed in double with the formulas; each stored sample is the float of its double.
    const struct {
        // At 44100 frames a second 7056 is 0.16 s, 14112 is 0.32 s and 25578 is 0.58 s; the
        // remaining 882 of the 26460 frames are silent.
        std::uint32_t frame;
        double value;
    } references[] = {
        {0, 0.0},
        {1, 7.702748758723936e-05},
        {529, -0.20913856698339006},
        {7056, 0.008412177392384156},      // the second note's first sample
        {14111, -0.12493786556200927},     // the first note's last sample
        {14112, -0.11034603714040472},
        {25578, 0.0},                      // both notes over
    };
    for (const auto& reference : references) {
        SCOPED_TRACE(reference.frame);
        EXPECT_EQ(chime->channel(0)[reference.frame], static_cast<float>(reference.value));
        EXPECT_EQ(chime->channel(1)[reference.frame], static_cast<float>(reference.value));
    }

    double energy = 0;
    float peak = 0;
    std::uint32_t peakFrame = 0;
    for (std::uint32_t i = 0; i < chime->frameLength(); ++i) {
        const float sample = chime->channel(0)[i];
        ASSERT_EQ(sample, chime->channel(1)[i]) << i;
        energy += static_cast<double>(sample) * sample;
        if (std::fabs(sample) > peak) {
            peak = std::fabs(sample);
            peakFrame = i;
        }
        if (i >= 25578) {
            ASSERT_EQ(sample, 0.0f) << i;
        }
    }
    // Between 7056 and 14112, where both notes sound and add up.
    EXPECT_EQ(peakFrame, 7747u);
    EXPECT_NEAR(peak, 0.40098, 5e-6) << "no clipping";
    EXPECT_NEAR(energy, 295.6, 0.05);
}

TEST(ChimeBufferTest, IsMadeOnceForTheProcess)
{
    EXPECT_EQ(ChimeBuffer::shared(), ChimeBuffer::shared());
    // Two null pointers would also compare equal, hence this second check.
    EXPECT_NE(ChimeBuffer::shared(), nullptr);
}

} // namespace
} // namespace nulva
