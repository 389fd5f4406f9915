#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/statusitem/StatusHeadRenderer.h"
#include "app/views/StatusItemImage.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/scene/PngWriter.h"

namespace nulva {
namespace {

using Pixel = std::array<std::uint8_t, 4>;
namespace Image = StatusItemImage;

constexpr double scale = 3;
constexpr Pixel headColour{40, 60, 200, 255};
constexpr Pixel green{27, 178, 122, 255};
constexpr Pixel mint{221, 245, 232, 255};
// Green at 0.3 over the head colour.
constexpr Pixel faintOverHead{36, 95, 177, 255};

platform::Image flatHead()
{
    platform::Image head(84, 84);
    head.fill(headColour);
    return head;
}

// The pixel under a point of the picture.
Pixel at(const platform::Image& image, double x, double y)
{
    return image.pixel(int(std::floor(x * scale)), int(std::floor(y * scale)));
}

::testing::AssertionResult near(const Pixel& actual, const Pixel& expected, int tolerance = 3)
{
    for (int i = 0; i < 4; ++i) {
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance)
            return ::testing::AssertionFailure() << "(" << int(actual[0]) << ", " << int(actual[1]) << ", "
                                                 << int(actual[2]) << ", " << int(actual[3]) << ") vs ("
                                                 << int(expected[0]) << ", " << int(expected[1]) << ", "
                                                 << int(expected[2]) << ", " << int(expected[3]) << ")";
    }
    return ::testing::AssertionSuccess();
}

const StatusValueChip angleChip{"42°", "88°", StatusHeadRenderer::red()};

TEST(StatusItemImage, BadgeAloneWidensTheCanvasToThirtyPoints)
{
    const auto image = Image::compose(flatHead(), scale, std::nullopt, StatusBadgeMode::due());
    EXPECT_EQ(image.width(), 90);
    EXPECT_EQ(image.height(), 84);
    // The head is untouched away from the badge, and nothing lies right of it but the badge.
    EXPECT_TRUE(near(at(image, 10, 20), headColour));
    EXPECT_EQ(at(image, 29.5, 20)[3], 0);
}

TEST(StatusItemImage, DueDotSitsAtTheHeadsTopRight)
{
    const auto image = Image::compose(flatHead(), scale, std::nullopt, StatusBadgeMode::due());
    // Centre (26, 6): full green; its white rim at 3.25 points out, past the head's edge.
    EXPECT_TRUE(near(at(image, 26, 6), green));
    const Pixel rim = at(image, 29.5, 6);
    EXPECT_NEAR(rim[3], 230, 8);
    EXPECT_LE(std::abs(int(rim[0]) - int(rim[3])), 3) << "white, premultiplied";
    EXPECT_LE(std::abs(int(rim[2]) - int(rim[3])), 3);
    // Nothing of the badge outside its 8-point square.
    EXPECT_TRUE(near(at(image, 21.5, 6), headColour));
    EXPECT_TRUE(near(at(image, 26, 10.5), headColour));
    EXPECT_EQ(at(image, 29.5, 11)[3], 0);
}

TEST(StatusItemImage, ProgressPieRunsClockwiseFromTwelve)
{
    struct Case {
        double progress;
        // Upper right, lower right, lower left, upper left quadrants of the badge.
        std::array<bool, 4> full;
    };
    const Case cases[] = {
        {0, {false, false, false, false}},
        {0.25, {true, false, false, false}},
        {0.5, {true, true, false, false}},
        {0.75, {true, true, true, false}},
        {1, {true, true, true, true}},
        {1.5, {true, true, true, true}},
        {-0.2, {false, false, false, false}},
    };
    const std::array<std::pair<double, double>, 4> quadrants{{{1.4, -1.4}, {1.4, 1.4}, {-1.4, 1.4}, {-1.4, -1.4}}};
    for (const Case& c : cases) {
        const auto image = Image::compose(flatHead(), scale, std::nullopt, StatusBadgeMode::progressOf(c.progress));
        for (std::size_t q = 0; q < 4; ++q) {
            const Pixel pixel = at(image, 26 + quadrants[q].first, 6 + quadrants[q].second);
            EXPECT_TRUE(near(pixel, c.full[q] ? green : faintOverHead)) << c.progress << " quadrant " << q;
        }
    }
}

TEST(StatusItemImage, ChipFollowsTheHeadAtItsWidestWidth)
{
    const double chip = Image::chipWidth("88°");
    EXPECT_EQ(chip, std::ceil(chip));
    EXPECT_GT(chip, 10 + 12);
    EXPECT_GT(Image::chipWidth("100%"), chip);

    const auto image = Image::compose(flatHead(), scale, angleChip, StatusBadgeMode::hidden());
    EXPECT_EQ(image.width(), int((28 + 3 + chip) * scale));
    EXPECT_EQ(image.height(), 84);
    // Same width whatever the value.
    const auto shorter = Image::compose(flatHead(), scale, StatusValueChip{"5°", "88°", angleChip.ink},
                                        StatusBadgeMode::hidden());
    EXPECT_EQ(shorter.width(), image.width());

    // Mint pill 18 points high, centred; the gap and the corners stay clear.
    EXPECT_TRUE(near(at(image, 31 + 2.5, 14), mint));
    EXPECT_TRUE(near(at(image, 31 + chip - 2.5, 14), mint));
    EXPECT_TRUE(near(at(image, 31 + 9, 5.5), mint));
    EXPECT_EQ(at(image, 29.5, 14)[3], 0);
    EXPECT_EQ(at(image, 31 + 3, 4.5)[3], 0);
    EXPECT_EQ(at(image, 31 + 3, 23.5)[3], 0);
    EXPECT_EQ(at(image, 31.3, 5.3)[3], 0) << "rounded corner";
}

TEST(StatusItemImage, ChipTextIsCentredInItsInk)
{
    const double chip = Image::chipWidth("88°");
    const auto image = Image::compose(flatHead(), scale, angleChip, StatusBadgeMode::hidden());
    int minX = image.width(), maxX = -1, minY = image.height(), maxY = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 84; x < image.width(); ++x) {
            const Pixel p = image.pixel(x, y);
            // Reddish ink on the mint pill.
            if (p[3] == 255 && int(p[0]) - int(p[1]) > 60) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    ASSERT_GE(maxX, 0) << "no ink drawn";
    EXPECT_NEAR((minX + maxX + 1) / 2.0 / scale, 31 + chip / 2, 1.5);
    EXPECT_NEAR((minY + maxY + 1) / 2.0 / scale, 14, 2);
    EXPECT_GT((maxY - minY + 1) / scale, 6) << "a 12-point bold text";
}

TEST(StatusItemImage, BadgeStaysOnTheHeadWhenAChipFollows)
{
    const double chip = Image::chipWidth("100%");
    const auto image = Image::compose(flatHead(), scale, StatusValueChip{"87%", "100%", {0.12f, 0.16f, 0.15f, 1}},
                                      StatusBadgeMode::due());
    EXPECT_EQ(image.width(), int((31 + chip) * scale));
    EXPECT_TRUE(near(at(image, 26, 6), green));
    EXPECT_TRUE(near(at(image, 31 + 2.5, 14), mint));
}

// The real picture with the head model: the head as rendered, the chip beside it, the pie over
// it. Left in the build folder for a look.
TEST(StatusItemImage, ComposesTheRenderedHead)
{
    platform::VirtualRunLoop loop;
    platform::Bundle resources(NULVA_TEST_RESOURCES);
    platform::Bundle* previous = platform::Bundle::setMain(&resources);
    StatusHeadRenderer renderer(scale);
    HeadPose pose;
    pose.pitch = -14;
    const platform::Image head = renderer.render(pose, {0.6, StatusHeadRenderer::tint(0.6), false, false});
    const auto image = Image::compose(head, scale, StatusValueChip{"18°", "88°", StatusHeadRenderer::tint(0.6)},
                                      StatusBadgeMode::progressOf(0.4));
    platform::Bundle::setMain(previous);

    EXPECT_EQ(image.width(), int((31 + Image::chipWidth("88°")) * scale));
    EXPECT_EQ(image.height(), head.height());
    // The head's middle is drawn and left as rendered; the pie's first quarter is full.
    EXPECT_GT(head.pixel(42, 42)[3], 0);
    EXPECT_TRUE(near(at(image, 14, 14), at(head, 14, 14), 0));
    EXPECT_TRUE(near(at(image, 26 + 1.4, 6 - 1.4), green));
    EXPECT_TRUE(near(at(image, 31 + 2.5, 14), mint));

    const auto path = std::filesystem::path(NULVA_TEST_OUTPUT) / "statusitem-composite.png";
    EXPECT_TRUE(platform::writePng(image, path).ok) << path;
}

} // namespace
} // namespace nulva
