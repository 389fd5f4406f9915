/*
 * Renders the status head into images and checks single pixels, whole images and the renderer's
 * settings. A RendererEnvironment first swaps the main bundle, either for the test resources with
 * the head model or for one without it, and the renderer is built after that. Without the model
 * only the mint disc and its ring are drawn, so the ring tests can compute each expected colour by
 * hand with overMint and sample it with ringPixel. The tests with the model look at coverage,
 * greying and pose instead, because shaded pixels have no simple expected value.
 */
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "app/statusitem/StatusHeadRenderer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/scene/PngWriter.h"

namespace nulva {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

// The bundle holding the generated head model, or an empty one, and virtual time.
class RendererEnvironment {
public:
    // Members are initialised in declaration order, so m_bundle is complete before its address is
    // handed to setMain, which returns the bundle to put back later. Declaring m_previous first
    // would install a bundle that is not constructed yet.
    explicit RendererEnvironment(bool withHead)
        : m_bundle(withHead ? std::filesystem::path(NULVA_TEST_RESOURCES)
                            : std::filesystem::path(::testing::TempDir()) / "nulva-statusitem-no-model")
        , m_previous(platform::Bundle::setMain(&m_bundle))
    {
    }
    // Runs before m_bundle is destroyed, so the global pointer does not go on pointing at a dead
    // bundle.
    ~RendererEnvironment() { platform::Bundle::setMain(m_previous); }

private:
    platform::Bundle m_bundle;
    platform::Bundle* m_previous;
    platform::VirtualRunLoop m_loop;
};

// The disc of 28 points at scale 3: 28 * 3 = 84 pixels. Renderers whose images are sampled with
// these constants must use the same scale.
constexpr int size = 84;
constexpr double centre = size / 2.0;
// The middle of the ring band, in pixels: 12.375 points at scale 3.
constexpr double ringMiddle = 12.375 * 3;

// The pixel on the ring's middle at clockDegrees clockwise from twelve o'clock.
Pixel ringPixel(const platform::Image& image, double clockDegrees)
{
    // Sine goes to x and a negated cosine to y, because image rows count downwards and the angle
    // starts at the top. Twelve o'clock gives (42, floor(42 - 37.125)) = (42, 4), and three
    // o'clock gives (floor(42 + 37.125), 42) = (79, 42).
    const double a = clockDegrees * std::numbers::pi / 180;
    const int x = int(std::floor(centre + ringMiddle * std::sin(a)));
    const int y = int(std::floor(centre - ringMiddle * std::cos(a)));
    return image.pixel(x, y);
}

// A colour drawn over the mint disc at its alpha, as 8-bit premultiplied components.
Pixel overMint(const platform::Color& color)
{
    // Plain source-over blending on an opaque background, hence the fixed alpha of 255. A colour
    // with alpha 0 leaves the mint itself, which is how the tests ask for the bare disc.
    const platform::Color mint = StatusHeadRenderer::mint();
    auto mix = [&](float top, float bottom) {
        return std::uint8_t(std::lround((top * color.a + bottom * (1 - color.a)) * 255));
    };
    return {mix(color.r, mint.r), mix(color.g, mint.g), mix(color.b, mint.b), 255};
}

// Compares component by component, alpha included. A tolerance of 0 demands the exact pixel; 1 or
// 2 leaves room for rounding in the blending.
void expectNear(const Pixel& actual, const Pixel& expected, int tolerance, const std::string& where)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(int(actual[i]) - int(expected[i])), tolerance)
            << where << " component " << i << ": " << int(actual[i]) << " vs " << int(expected[i]);
}

StatusHeadRenderer::Look look(double fill, platform::Color rim, bool faded = false, bool faint = false)
{
    return {fill, rim, faded, faint};
}

// The environment is declared before the renderer, so the bundle without a model is already the
// main one when the renderer is constructed, and it is restored only after the renderer is gone.
class StatusHeadRendererWithoutModel : public ::testing::Test {
protected:
    RendererEnvironment m_environment{false};
    StatusHeadRenderer m_renderer{3};
};

TEST_F(StatusHeadRendererWithoutModel, IsAMintDiscOfTwentyEightPoints)
{
    EXPECT_FALSE(m_renderer.hasHead());
    const platform::Image& image = m_renderer.render(HeadPose::zero(), look(0, StatusHeadRenderer::red()));
    ASSERT_EQ(image.width(), size);
    ASSERT_EQ(image.height(), size);
    expectNear(image.pixel(42, 42), overMint({0, 0, 0, 0}), 0, "centre");
    // About 21 pixels left of the centre, well short of the ring band around 37, so nothing may
    // lie over the mint here.
    expectNear(image.pixel(20, 42), overMint({0, 0, 0, 0}), 0, "inside the ring");
}

TEST_F(StatusHeadRendererWithoutModel, TransparentOutsideTheDisc)
{
    for (const auto& l : {look(1, StatusHeadRenderer::red()), look(0.4, StatusHeadRenderer::greyRim(), true),
                          look(0, StatusHeadRenderer::green(), false, true)}) {
        const platform::Image& image = m_renderer.render(HeadPose::zero(), l);
        int outside = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // The disc's radius is 42 pixels, and the extra half pixel leaves out the softened
                // edge, where a partial alpha is right. The 0.5 added to x and y measures from the
                // pixel's centre.
                if (std::hypot(x + 0.5 - centre, y + 0.5 - centre) < 42.5)
                    continue;
                ++outside;
                EXPECT_EQ(image.pixel(x, y)[3], 0) << x << "," << y;
            }
        }
        // Guards the loop itself: the corners hold roughly 1400 of the 7056 pixels, so a wrong
        // distance test that skipped them all would show here.
        EXPECT_GT(outside, 1000);
    }
}

TEST_F(StatusHeadRendererWithoutModel, ZeroFillDrawsNoRim)
{
    // Copies, not references, so that the first picture stays intact for the comparison whatever
    // the next render does with the image it returned.
    const platform::Image red = m_renderer.render(HeadPose::zero(), look(0, StatusHeadRenderer::red()));
    const platform::Image blue = m_renderer.render(HeadPose::zero(), look(0, platform::Color{0, 0, 1, 1}));
    EXPECT_EQ(red, blue);
    // With no arc the whole band must show the track, so every 15 degrees is sampled.
    for (double clock = 0; clock < 360; clock += 15)
        expectNear(ringPixel(red, clock), overMint(StatusHeadRenderer::trackColor()), 1, "track");
}

// A fill of 0.25 covers 0.25 * 360 = 90 degrees clockwise from the top. The samples stop at 88 and
// start again at 105, which leaves the round cap at three o'clock out of both lists.
TEST_F(StatusHeadRendererWithoutModel, QuarterFillRunsFromTwelveToThree)
{
    const auto rim = StatusHeadRenderer::red();
    const platform::Image& image = m_renderer.render(HeadPose::zero(), look(0.25, rim));
    for (double clock : {2.0, 20.0, 45.0, 70.0, 88.0})
        expectNear(ringPixel(image, clock), overMint(rim), 2, "arc at " + std::to_string(clock));
    // Round caps reach a little past both ends; beyond them the track shows.
    for (double clock : {105.0, 135.0, 180.0, 270.0, 345.0})
        expectNear(ringPixel(image, clock), overMint(StatusHeadRenderer::trackColor()), 1,
                   "track at " + std::to_string(clock));
    // Round caps: the start reaches back over twelve, but not into the band's outer corner
    // where a square cap would be.
    expectNear(image.pixel(39, 4), overMint(rim), 2, "start cap");
    // The second pixel is the first one turned half way round the centre, (83 - 37, 83 - 0) = (46,
    // 83), where only the track lies. Equal values show that no rim colour got into the corner.
    expectNear(image.pixel(37, 0), image.pixel(46, 83), 0, "outside the cap");
}

// Samples every 5 degrees so that a gap or a doubled seam at twelve, where the arc's ends meet,
// would show up.
TEST_F(StatusHeadRendererWithoutModel, FullFillIsAWholeRedRing)
{
    const auto rim = StatusHeadRenderer::tint(1);
    const platform::Image& image = m_renderer.render(HeadPose::zero(), look(1, rim));
    for (double clock = 0; clock < 360; clock += 5)
        expectNear(ringPixel(image, clock), overMint(StatusHeadRenderer::red()), 2, "ring at " + std::to_string(clock));
}

TEST_F(StatusHeadRendererWithoutModel, FadedRingIsAllGrey)
{
    const auto grey = StatusHeadRenderer::greyRim();
    const platform::Image& image = m_renderer.render(HeadPose::zero(), look(0.3, grey, true));
    // Track and arc both in the rim: the arc over the track is the grey twice.
    const Pixel once = overMint(grey);
    // Two layers of one colour keep the colour and only gain coverage: with an alpha of 0.4 the
    // result would be 1 - 0.6 * 0.6 = 0.64.
    const platform::Color onTrack{grey.r, grey.g, grey.b, 1 - (1 - grey.a) * (1 - grey.a)};
    for (double clock = 0; clock < 360; clock += 15) {
        const Pixel pixel = ringPixel(image, clock);
        EXPECT_LE(std::max({pixel[0], pixel[1], pixel[2]}) - std::min({pixel[0], pixel[1], pixel[2]}), 16)
            << "not grey at " << clock;
        // A fill of 0.3 ends at 108 degrees. The angles near the two ends, up to 5 and from 100 to
        // 130, are left unjudged because of the round caps.
        if (clock > 130)
            expectNear(pixel, once, 1, "track at " + std::to_string(clock));
        else if (clock > 5 && clock < 100)
            expectNear(pixel, overMint(onTrack), 2, "arc at " + std::to_string(clock));
    }
}

TEST_F(StatusHeadRendererWithoutModel, FaintIsAtMostFortyFivePercent)
{
    // The components are premultiplied, so fading the finished picture scales the red channel by
    // the same 0.45 as the alpha. The full picture is copied to stay comparable after the second
    // render.
    const platform::Image full = m_renderer.render(HeadPose::zero(), look(1, StatusHeadRenderer::red()));
    const platform::Image& faint = m_renderer.render(HeadPose::zero(), look(1, StatusHeadRenderer::red(), false, true));
    int maximum = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            maximum = std::max<int>(maximum, faint.pixel(x, y)[3]);
            EXPECT_NEAR(faint.pixel(x, y)[0], full.pixel(x, y)[0] * 0.45, 1) << x << "," << y;
        }
    // 0.45 * 255 = 114.75 rounds to 115, so the strongest alpha must be 114 or 115. The lower
    // bound fails a picture that is too faint or empty.
    EXPECT_LE(maximum, std::lround(0.45 * 255));
    EXPECT_GE(maximum, std::lround(0.45 * 255) - 1);
}

// Fills outside 0 to 1 are clamped, and NaN counts as 0: NaN and -0.5 must equal the empty ring,
// and 7 the full one, pixel for pixel.
TEST_F(StatusHeadRendererWithoutModel, BadFillDrawsNoArc)
{
    const platform::Image none = m_renderer.render(HeadPose::zero(), look(0, StatusHeadRenderer::red()));
    EXPECT_EQ(m_renderer.render(HeadPose::zero(), look(std::nan(""), StatusHeadRenderer::red())), none);
    EXPECT_EQ(m_renderer.render(HeadPose::zero(), look(-0.5, StatusHeadRenderer::red())), none);
    const platform::Image full = m_renderer.render(HeadPose::zero(), look(1, StatusHeadRenderer::red()));
    EXPECT_EQ(m_renderer.render(HeadPose::zero(), look(7, StatusHeadRenderer::red())), full);
}

TEST(StatusHeadRendererScale, SizeFollowsTheScale)
{
    RendererEnvironment environment(false);
    // The size is 28 points times the scale. NaN and -3 fall back to scale 1, which gives 28, and
    // a huge scale stops at 4096 pixels so that it cannot ask for an enormous image.
    for (const auto& [scale, pixels] : {std::pair{1.0, 28}, std::pair{2.0, 56}, std::pair{std::nan(""), 28},
                                        std::pair{-3.0, 28}, std::pair{1e9, 4096}}) {
        StatusHeadRenderer renderer(scale);
        EXPECT_EQ(renderer.pixelSize(), pixels) << scale;
    }
    StatusHeadRenderer renderer(2);
    EXPECT_EQ(renderer.render(HeadPose::zero(), look(0.5, StatusHeadRenderer::red())).width(), 56);
}

TEST(StatusHeadRendererTint, Ramp)
{
    using R = StatusHeadRenderer;
    EXPECT_EQ(R::tint(0), R::green());
    EXPECT_EQ(R::tint(0.35), R::green());
    EXPECT_EQ(R::tint(0.75), R::amber());
    EXPECT_EQ(R::tint(1), R::red());
    EXPECT_EQ(R::tint(3), R::red());
    EXPECT_EQ(R::tint(std::nan("")), R::green());
    const platform::Color half = R::tint(0.55);
    EXPECT_NEAR(half.r, (R::green().r + R::amber().r) / 2, 1e-5);
    EXPECT_NEAR(half.g, (R::green().g + R::amber().g) / 2, 1e-5);
    EXPECT_NEAR(half.b, (R::green().b + R::amber().b) / 2, 1e-5);
    const platform::Color late = R::tint(0.875);
    EXPECT_NEAR(late.g, (R::amber().g + R::red().g) / 2, 1e-5);
}

// Each row differs from the base in exactly one field, so a field left out of the comparison makes
// its own row fail.
TEST(StatusHeadRendererLook, ComparesEveryField)
{
    const StatusHeadRenderer::Look base{0.5, StatusHeadRenderer::red(), false, false};
    EXPECT_EQ(base, (StatusHeadRenderer::Look{0.5, StatusHeadRenderer::red(), false, false}));
    EXPECT_NE(base, (StatusHeadRenderer::Look{0.52, StatusHeadRenderer::red(), false, false}));
    EXPECT_NE(base, (StatusHeadRenderer::Look{0.5, StatusHeadRenderer::amber(), false, false}));
    EXPECT_NE(base, (StatusHeadRenderer::Look{0.5, StatusHeadRenderer::red(), true, false}));
    EXPECT_NE(base, (StatusHeadRenderer::Look{0.5, StatusHeadRenderer::red(), false, true}));
}

// Needs the generated model in the test resources. As in the fixture without a model, the
// environment has to come before the renderer.
class StatusHeadRendererWithModel : public ::testing::Test {
protected:
    RendererEnvironment m_environment{true};
    StatusHeadRenderer m_renderer{3};

    // Disc pixels well inside the ring that are (nearly) the plain mint.
    int mintInside(const platform::Image& image, int* total)
    {
        const Pixel mint = overMint({0, 0, 0, 0});
        int count = 0;
        *total = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // 30 pixels keeps clear of the ring band, whose middle is at about 37, so only the
                // disc and the head are counted.
                if (std::hypot(x + 0.5 - centre, y + 0.5 - centre) > 30)
                    continue;
                ++*total;
                const Pixel p = image.pixel(x, y);
                // The three channel differences are added up, and 9 allows for slight shading or
                // rounding. The subtraction runs in int, so it cannot wrap round like the bytes it
                // starts from.
                if (std::abs(p[0] - mint[0]) + std::abs(p[1] - mint[1]) + std::abs(p[2] - mint[2]) <= 9)
                    ++count;
            }
        return count;
    }
};

TEST_F(StatusHeadRendererWithModel, DrawsTheHeadInsideTheRing)
{
    ASSERT_TRUE(m_renderer.hasHead());
    EXPECT_EQ(m_renderer.rig().view(), HeadCamera::profile);
    EXPECT_EQ(m_renderer.rig().backdrop(), HeadBackdrop::menuBar);
    EXPECT_FALSE(m_renderer.rig().breathing());

    const auto l = look(0.25, StatusHeadRenderer::tint(0.25));
    const platform::Image& image = m_renderer.render(HeadPose::zero(), l);
    EXPECT_TRUE(platform::writePng(image, "status-head.png").ok);
    int total = 0;
    const int mint = mintInside(image, &total);
    // The head has to cover more than half of the inner disc. A model that loads but is drawn
    // tiny, or out of view, would leave too much mint.
    EXPECT_LT(mint, total / 2);
    EXPECT_EQ(image.pixel(0, 0)[3], 0);
    expectNear(ringPixel(image, 45), overMint(l.rim), 2, "arc");
    EXPECT_EQ(m_renderer.rig().tint(), HeadTint::upright);
}

TEST_F(StatusHeadRendererWithModel, FadedGreysTheHead)
{
    // Both pictures use the grey rim at fill 0 and differ only in the faded flag, so a narrower
    // spread can come only from that flag.
    const platform::Image colour = m_renderer.render(HeadPose::zero(), look(0, StatusHeadRenderer::greyRim()));
    const platform::Image& faded = m_renderer.render(HeadPose::zero(), look(0, StatusHeadRenderer::greyRim(), true));
    EXPECT_TRUE(platform::writePng(faded, "status-head-faded.png").ok);
    EXPECT_TRUE(m_renderer.rig().isFaded());
    // Greying narrows the spread between the channels of the head's pixels.
    auto spread = [](const platform::Image& image) {
        long sum = 0;
        // The middle 44 by 44 pixels. Their corners are about 31 pixels from the centre, inside
        // the ring, so the ring's colour does not enter the sum.
        for (int y = 20; y < 64; ++y)
            for (int x = 20; x < 64; ++x) {
                const Pixel p = image.pixel(x, y);
                sum += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            }
        return sum;
    };
    EXPECT_LT(spread(faded), spread(colour));
}

// The pose must be taken over at once. An easing renderer would show a picture between the two
// poses first, and the next render of the same pose would then differ from it.
TEST_F(StatusHeadRendererWithModel, PosesWithoutAnimation)
{
    const platform::Image level = m_renderer.render(HeadPose::zero(), look(0, StatusHeadRenderer::green()));
    const HeadPose down{-25, 0, 0, 0, 0, std::nullopt};
    const platform::Image& bowed = m_renderer.render(down, look(0, StatusHeadRenderer::green()));
    EXPECT_NE(bowed, level);
    EXPECT_EQ(m_renderer.rig().live().lastPose(), down);
    // No time passes between the two pictures: the second shows the final pose already.
    const platform::Image again = bowed;
    EXPECT_EQ(m_renderer.render(down, look(0, StatusHeadRenderer::green())), again);
}

} // namespace
} // namespace nulva
