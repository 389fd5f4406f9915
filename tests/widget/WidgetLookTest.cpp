/*
 * Pins the pure rules behind the widget's drawing: which colour a value gets, how values out of
 * range are drawn, and where the rectangles of each family lie. Nothing is painted; numbers go in,
 * and colours, fractions and rectangles come out. Bad input, such as NaN, infinity, huge counts or
 * a tiny frame, is mixed in, because the results must stay drawable with it.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "widget/WidgetFamily.h"
#include "widget/WidgetLayout.h"

namespace nulva {
namespace {

// NaN is unequal even to itself, so it serves only as input here; the expected results are plain
// numbers.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(WidgetLookTest, ColourAndClampRules)
{
    // Each limit belongs to the better colour: 0.8 is still green and 0.79 amber, 0.6 is amber and
    // 0.59 red. Scores outside 0 to 1 take the colour of the nearer end, and no score is grey.
    const struct {
        std::optional<double> score;
        WidgetColor colour;
    } scores[] = {
        {std::nullopt, WidgetPalette::grey}, {1.0, WidgetPalette::green}, {0.8, WidgetPalette::green},
        {0.79, WidgetPalette::amber},        {0.6, WidgetPalette::amber}, {0.59, WidgetPalette::red},
        {-3.0, WidgetPalette::red},          {7.0, WidgetPalette::green},
    };
    for (const auto& row : scores)
        EXPECT_EQ(WidgetLook::scoreColor(row.score), row.colour) << row.score.value_or(-1);

    // Only 0 gives a short bar. Values outside 0 to 3 are not clamped to a neighbour but get the
    // track colour at full height.
    const struct {
        std::int64_t value;
        WidgetColor fill;
        double height;
    } bars[] = {
        {0, WidgetPalette::track, 0.35}, {1, WidgetPalette::green, 1}, {2, WidgetPalette::amber, 1},
        {3, WidgetPalette::red, 1},      {4, WidgetPalette::track, 1}, {-1, WidgetPalette::track, 1},
    };
    for (const auto& row : bars)
        EXPECT_EQ(WidgetLook::stripBar(row.value), (WidgetLook::StripBar{row.fill, row.height})) << row.value;

    // Unlike strip values, bands are clamped: below 0 counts as 0, above 3 as 3. The extreme
    // values guard against narrowing: cut to 32 bits, INT64_MAX would become -1 and come out
    // green.
    const struct {
        std::int64_t band;
        WidgetColor colour;
    } bands[] = {
        {-1, WidgetPalette::green}, {0, WidgetPalette::green}, {1, WidgetPalette::lime},
        {2, WidgetPalette::amber},  {3, WidgetPalette::red},   {4, WidgetPalette::red},
        {INT64_MIN, WidgetPalette::green}, {INT64_MAX, WidgetPalette::red},
    };
    for (const auto& row : bands)
        EXPECT_EQ(WidgetLook::loadBandColor(row.band), row.colour) << row.band;

    // NaN has to end at 0; a bare std::clamp would hand it through, since its comparisons with NaN
    // are false.
    for (const auto& [value, drawn] : std::vector<std::pair<double, double>>{
             {0.5, 0.5}, {-1, 0}, {1e6, 1}, {nan, 0}, {infinity, 1}, {-infinity, 0}})
        EXPECT_EQ(WidgetLook::drawnFraction(value), drawn) << value;

    EXPECT_EQ(WidgetPalette::background.resolve(WidgetAppearance::light), 0xFFFFFFu);
    EXPECT_EQ(WidgetPalette::background.resolve(WidgetAppearance::dark), 0x141516u);
}

// Every strip length draws inside the strip: none draws nothing, thousands no negative sizes.
TEST(WidgetLayoutTest, StripBarsStayInsideTheStrip)
{
    const WidgetRect strip{16, 127, 332, 16};
    // With gaps of 1.5, 222 bars are the most that fit: 221 gaps take 331.5 of the 332 and leave
    // 0.5 for the bars. At 5000 the gaps alone would need 7498.5, so they have to shrink.
    for (std::size_t count : {0u, 1u, 11u, 32u, 221u, 222u, 5000u}) {
        const std::vector<std::int64_t> values(count, 0);
        const auto bars = WidgetLayout::stripBars(strip, values);
        ASSERT_EQ(bars.size(), count);
        for (const auto& bar : bars) {
            EXPECT_GE(bar.rect.width, 0) << count;
            // The small slack allows for rounding when many positions are added up.
            EXPECT_GE(bar.rect.x, strip.x - 1e-9) << count;
            EXPECT_LE(bar.rect.right(), strip.right() + 1e-9) << count;
            EXPECT_DOUBLE_EQ(bar.rect.bottom(), strip.bottom());
            // The values are all 0, so each bar has the short height, 16 × 0.35 = 5.6, and stands
            // on the strip's lower edge.
            EXPECT_DOUBLE_EQ(bar.rect.height, strip.height * 0.35);
            EXPECT_LE(bar.cornerRadius, bar.rect.width / 2 + 1e-9);
        }
    }
    // 32 bars: spaced by 1.5, sharing the rest.
    const auto bars = WidgetLayout::stripBars(strip, std::vector<std::int64_t>(32, 1));
    EXPECT_DOUBLE_EQ(bars[1].rect.x - bars[0].rect.right(), 1.5);
    // 31 gaps take 46.5, and the remaining 285.5 over 32 bars make each 8.921875 wide.
    EXPECT_DOUBLE_EQ(bars[0].rect.width, (332 - 31 * 1.5) / 32);
    EXPECT_DOUBLE_EQ(bars[0].rect.height, 16);
}

TEST(WidgetLayoutTest, TheLayoutsOfTheTwoFamilies)
{
    const WidgetSize small = WidgetFamilies::size(WidgetFamily::systemSmall);
    const WidgetSize medium = WidgetFamilies::size(WidgetFamily::systemMedium);
    EXPECT_EQ(small.width, 170);
    EXPECT_EQ(medium.width, 364);
    // The large family gets the small one's width.
    EXPECT_EQ(WidgetFamilies::size(WidgetFamily::systemLarge).width, 170);
    EXPECT_FALSE(WidgetFamilies::isSupported(WidgetFamily::systemExtraLarge));

    const auto s = WidgetLayout::small(WidgetRect{0, 0, small.width, small.height}, 12, 30);
    // The padding is 14, so 170 - 28 leaves 142. The ring is centred across, (170 - 72) / 2 = 49,
    // and starts 8 below the caption; the headline ends at the lower padding, 126 + 30 = 156.
    EXPECT_EQ(s.caption, (WidgetRect{14, 14, 142, 12}));
    EXPECT_EQ(s.ring, (WidgetRect{49, 34, 72, 72}));
    EXPECT_EQ(s.headline, (WidgetRect{14, 126, 142, 30}));

    WidgetLayout::TextHeights heights{12, 16, 14};
    const auto m = WidgetLayout::medium(WidgetRect{0, 0, medium.width, medium.height}, heights, 0.0);
    // Ring 84 and strip 16 with 16 between, centred in 138: from 11 below the padding.
    EXPECT_EQ(m.ring, (WidgetRect{16, 27, 84, 84}));
    // The strip starts one gap below the ring: 27 + 84 + 16 = 127.
    EXPECT_EQ(m.strip, (WidgetRect{16, 127, 332, 16}));
    // The text column begins one gap right of the ring, 16 + 84 + 16 = 116, and runs to the right
    // padding, which leaves 364 - 16 - 116 = 232 for the track.
    EXPECT_EQ(m.caption.x, 116);
    EXPECT_EQ(m.loadTrack.width, 232);
    EXPECT_EQ(m.loadTrack.height, 5);
    // Load 0 still shows a 6-pixel stub; a hand-made load never runs past the track.
    EXPECT_EQ(m.loadFill.width, 6);
    // Half of the track's 232. The next two lines show the ends of the range: a huge load fills
    // the track, and NaN is drawn like load 0.
    EXPECT_EQ(WidgetLayout::medium(WidgetRect{0, 0, 364, 170}, heights, 0.5).loadFill.width, 116);
    EXPECT_EQ(WidgetLayout::medium(WidgetRect{0, 0, 364, 170}, heights, 1e6).loadFill.width, 232);
    EXPECT_EQ(WidgetLayout::medium(WidgetRect{0, 0, 364, 170}, heights, nan).loadFill.width, 6);

    // The ring: the circle inset by half the line, the label by the line and 5 more.
    const auto ring = WidgetLayout::ring(WidgetRect{16, 27, 84, 84}, 9, 1e6);
    // With a line of 9 the circle moves in by 4.5 on each side, 84 - 9 = 75, so the stroke stays
    // inside the frame. The label moves in by 14, 84 - 28 = 56.
    EXPECT_EQ(ring.circle, (WidgetRect{20.5, 31.5, 75, 75}));
    EXPECT_EQ(ring.label, (WidgetRect{30, 41, 56, 56}));
    EXPECT_EQ(ring.arcFraction, 1);
    EXPECT_EQ(WidgetLayout::ring(WidgetRect{0, 0, 72, 72}, 9, -2.0).arcFraction, 0);
    EXPECT_EQ(WidgetLayout::ring(WidgetRect{0, 0, 72, 72}, 9, std::nullopt).arcFraction, 0);

    // Nothing negative in a widget too small for its padding.
    const auto tiny = WidgetLayout::medium(WidgetRect{0, 0, 10, 10}, heights, 1.0);
    // Padding of 16 on both sides of a frame 10 wide would leave -22 without a lower limit.
    EXPECT_GE(tiny.loadTrack.width, 0);
    EXPECT_GE(tiny.strip.width, 0);
    EXPECT_GE(tiny.loadFill.width, 0);
}

} // namespace
} // namespace nulva
