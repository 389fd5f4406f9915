#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "app/statusitem/StatusHeadRenderer.h"
#include "app/views/StatusItemImage.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/scene/PngWriter.h"
#include "tests/support/qt/Pixels.h"

namespace nulva {
namespace {

using Pixel = std::array<std::uint8_t, 4>;
using test::nearColour;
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
const StatusValueChip scoreChip{"87%", "100%", {0.12f, 0.16f, 0.15f, 1}};

// The badge's centre, on the square's top right corner.
constexpr double badgeCentreX = 28 - Image::badgeSide / 2;
constexpr double badgeCentreY = Image::badgeSide / 2;

// Rows and columns (in pixels) where ink of the chip's red is drawn on the pill.
struct InkBox {
    int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
    bool empty() const { return maxX < 0; }
};

InkBox redInk(const QImage& image)
{
    InkBox box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && c.red() - c.green() > 60 && c.red() - c.blue() > 60) {
                box.minX = std::min(box.minX, x);
                box.maxX = std::max(box.maxX, x);
                box.minY = std::min(box.minY, y);
                box.maxY = std::max(box.maxY, y);
            }
        }
    }
    return box;
}

QImage qImage(const platform::Image& image)
{
    return QImage(image.data(), image.width(), image.height(), image.bytesPerLine(),
                  QImage::Format_RGBA8888_Premultiplied)
        .copy();
}

// Points: where the pill beside the head starts, and how wide a picture with a value is.
constexpr double pillLeft = 28 + Image::chipGap;
double widthWith(const StatusValueChip& chip)
{
    return pillLeft + Image::chipWidth(chip.widest);
}

TEST(StatusItemImage, TheValueWidensThePictureAndLeavesTheHeadWhole)
{
    for (const auto& chip : {std::optional<StatusValueChip>(), std::optional(angleChip), std::optional(scoreChip)}) {
        for (const StatusBadgeMode& badge :
             {StatusBadgeMode::hidden(), StatusBadgeMode::due(), StatusBadgeMode::progressOf(0.5)}) {
            const auto image = Image::compose(flatHead(), scale, chip, badge);
            EXPECT_EQ(image.width(), chip ? int(std::ceil(widthWith(*chip) * scale)) : 84);
            EXPECT_EQ(image.height(), 84);
        }
    }
    // The head is untouched away from the badge's corner, its lower part (where the ring runs
    // round the bottom) too.
    const auto image = Image::compose(flatHead(), scale, angleChip, StatusBadgeMode::due());
    for (const auto& [x, y] : {std::pair{10.0, 8.0}, {14.0, 14.0}, {14.0, 27.5}, {3.0, 22.0}, {25.0, 22.0}, {27.5, 14.0}})
        EXPECT_TRUE(near(at(image, x, y), headColour)) << x << ", " << y;
}

TEST(StatusItemImage, DueDotSitsOnTheTopRightCorner)
{
    const auto image = Image::compose(flatHead(), scale, std::nullopt, StatusBadgeMode::due());
    EXPECT_TRUE(near(at(image, badgeCentreX, badgeCentreY), green));
    // Its white rim on the square's edge.
    const Pixel rim = at(image, 27.1, badgeCentreY);
    EXPECT_GT(rim[0], 200);
    EXPECT_GT(rim[2], 200);
    // Nothing of the badge outside its square.
    EXPECT_TRUE(near(at(image, 28 - Image::badgeSide - 0.5, badgeCentreY), headColour));
    EXPECT_TRUE(near(at(image, badgeCentreX, Image::badgeSide + 0.5), headColour));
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
    const std::array<std::pair<double, double>, 4> quadrants{{{1.6, -1.6}, {1.6, 1.6}, {-1.6, 1.6}, {-1.6, -1.6}}};
    for (const Case& c : cases) {
        const auto image = Image::compose(flatHead(), scale, std::nullopt, StatusBadgeMode::progressOf(c.progress));
        for (std::size_t q = 0; q < 4; ++q) {
            const Pixel pixel = at(image, badgeCentreX + quadrants[q].first, badgeCentreY + quadrants[q].second);
            EXPECT_TRUE(near(pixel, c.full[q] ? green : faintOverHead)) << c.progress << " quadrant " << q;
        }
    }
}

TEST(StatusItemImage, TheValueStandsOnAPillBesideTheHeadAtItsWidestWidth)
{
    // The widest text in the 12-point bold font, and 5 points on either side.
    const double pill = Image::chipWidth("88°");
    EXPECT_GT(pill, 25);
    EXPECT_LT(pill, 40);
    EXPECT_GT(Image::chipWidth("100%"), pill);

    const auto image = Image::compose(flatHead(), scale, angleChip, StatusBadgeMode::hidden());
    const auto shorter = Image::compose(flatHead(), scale, StatusValueChip{"5°", "88°", angleChip.ink},
                                        StatusBadgeMode::hidden());
    ASSERT_EQ(image.width(), shorter.width());
    constexpr Pixel clear{0, 0, 0, 0};
    // Mint from end to end, 18 points high, centred on the head's height; the same for any
    // value; clear in the gap and round it.
    for (const auto* picture : {&image, &shorter}) {
        EXPECT_TRUE(near(at(*picture, pillLeft + 1, 14), mint));
        EXPECT_TRUE(near(at(*picture, pillLeft + pill - 1, 14), mint));
        EXPECT_TRUE(near(at(*picture, pillLeft + 9, 5.5), mint));
        EXPECT_TRUE(near(at(*picture, pillLeft + 9, 22.5), mint));
        EXPECT_TRUE(near(at(*picture, 28 + Image::chipGap / 2, 14), clear)) << "the gap";
        EXPECT_TRUE(near(at(*picture, pillLeft + 9, 4.5), clear)) << "above the pill";
        EXPECT_TRUE(near(at(*picture, pillLeft + 9, 23.5), clear)) << "below the pill";
        EXPECT_TRUE(near(at(*picture, pillLeft + 0.4, 5.4), clear)) << "rounded corner";
    }
}

TEST(StatusItemImage, TheValueIsCentredOnItsPillInItsInk)
{
    const auto image = qImage(Image::compose(flatHead(), scale, angleChip, StatusBadgeMode::hidden()));
    const InkBox ink = redInk(image);
    ASSERT_FALSE(ink.empty()) << "no ink drawn";
    EXPECT_GT(ink.minX / scale, pillLeft) << "ink on the head";
    EXPECT_NEAR((ink.minX + ink.maxX + 1) / 2.0 / scale, pillLeft + Image::chipWidth("88°") / 2, 1.5);
    EXPECT_NEAR((ink.minY + ink.maxY + 1) / 2.0 / scale, 14, 1.5);
    EXPECT_GT((ink.maxY - ink.minY + 1) / scale, 7) << "a 12-point bold text";
}

// A host that gives the item a slot as high as its panel (22 px here) and as wide as the
// picture: the value and the mark are there to read.
TEST(StatusItemImage, ValueAndMarkSurviveTheSmallestTraySize)
{
    const QImage full = qImage(Image::compose(flatHead(), scale, angleChip, StatusBadgeMode::due()));
    const QImage small = full.scaledToHeight(22, Qt::SmoothTransformation);
    const InkBox ink = redInk(small);
    ASSERT_FALSE(ink.empty()) << "the value is gone at 22 px";
    EXPECT_GE(ink.maxY - ink.minY + 1, 6) << "too small to read";
    EXPECT_GE(ink.maxX - ink.minX + 1, 10) << "too narrow to read";
    int dot = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 14; x < 22; ++x)
            dot += nearColour(small.pixelColor(x, y), QColor(27, 178, 122), 12);
    }
    EXPECT_GE(dot, 12) << "the due dot is gone at 22 px";
}

// The real picture with the head model in each mode: the head as rendered, the value beside
// it, the mark on its corner. Left in the build folder for a look.
TEST(StatusItemImage, ComposesTheRenderedHead)
{
    platform::VirtualRunLoop loop;
    platform::Bundle resources(NULVA_TEST_RESOURCES);
    platform::Bundle* previous = platform::Bundle::setMain(&resources);
    StatusHeadRenderer renderer(scale);
    HeadPose pose;
    pose.pitch = -14;
    const platform::Image head = renderer.render(pose, {0.6, StatusHeadRenderer::tint(0.6), false, false});
    platform::Bundle::setMain(previous);

    struct Mode {
        const char* name;
        std::optional<StatusValueChip> chip;
        StatusBadgeMode badge;
    };
    const Mode modes[] = {
        {"angle-pie", StatusValueChip{"18°", "88°", StatusHeadRenderer::tint(0.6)}, StatusBadgeMode::progressOf(0.4)},
        {"score-due", scoreChip, StatusBadgeMode::due()},
        {"due", std::nullopt, StatusBadgeMode::due()},
    };
    for (const Mode& mode : modes) {
        const auto image = Image::compose(head, scale, mode.chip, mode.badge);
        EXPECT_EQ(image.width(), mode.chip ? int(std::ceil(widthWith(*mode.chip) * scale)) : head.width());
        EXPECT_EQ(image.height(), head.height());
        // The head's upper middle is drawn and left as rendered.
        EXPECT_GT(head.pixel(42, 30)[3], 0);
        // The whole head and its ring stay as rendered, but for the badge's corner.
        int changed = 0;
        for (int y = 0; y < head.height(); ++y) {
            for (int x = 0; x < head.width(); ++x) {
                const bool corner = x >= (28 - Image::badgeSide) * scale && y < Image::badgeSide * scale;
                changed += !corner && image.pixel(x, y) != head.pixel(x, y);
            }
        }
        EXPECT_EQ(changed, 0) << mode.name;
        const auto path = std::filesystem::path(NULVA_TEST_OUTPUT) / (std::string("statusitem-") + mode.name + ".png");
        EXPECT_TRUE(platform::writePng(image, path).ok) << path;
        const QString small = QString::fromStdString(path.string()).replace(".png", "-22.png");
        qImage(image).scaledToHeight(22, Qt::SmoothTransformation).save(small);
    }
}

} // namespace
} // namespace nulva
