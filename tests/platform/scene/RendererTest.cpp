/*
 * Draws small scenes in memory and checks the pictures pixel by pixel. The fixture owns a scene, a
 * camera node and a renderer. Its helpers turn screen pixels into points in space, hang triangles
 * from the root node, and take a picture at time 0 with four samples per pixel. Most tests place a
 * shape by the pixels it should hit, render, and then read colours, alpha or the renderer's sample
 * statistics. Without a background, alpha tells how many of a pixel's samples were covered, and
 * the coverage tests rely on that.
 */
#include <array>
#include <functional>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/Geometry.h"
#include "platform/scene/Primitives.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneBackground.h"
#include "platform/scene/SceneRenderer.h"

namespace platform {
namespace {

constexpr float fov = 40;
constexpr float distance = 10;
constexpr int size = 64;

// A camera on +Z looking at the origin; triangles are placed by the pixels they should hit on
// the z = 0 plane.
class RendererTest : public ::testing::Test {
protected:
    RendererTest()
    {
        // The camera is a node of the scene like the triangles. It is moved but not turned, so it
        // looks along −Z at the origin.
        camera->setCamera(Camera{fov, 0.1f, 100, 0, 0});
        camera->setPosition({0, 0, distance});
        scene.rootNode()->addChild(camera);
    }

    // Undoes the perspective projection. The pixel is mapped to −1..1, with y flipped because rows
    // count downwards, and scaled by half the height of the view at that depth. Pixel (32, 32) of
    // 64 gives (0, 0, z), and pixel (0, 0) gives (−3.64, 3.64, 0). At z = 2 the half height
    // shrinks to about 2.91, so the same pixel is hit from another depth.
    static glm::vec3 onPlane(glm::vec2 pixel, float z = 0, int width = size, int height = size)
    {
        const float half = std::tan(fov * std::numbers::pi_v<float> / 360) * (distance - z);
        const float aspect = float(width) / float(height);
        return {(pixel.x / float(width) * 2 - 1) * half * aspect, (1 - pixel.y / float(height) * 2) * half, z};
    }

    std::shared_ptr<Node> addTriangle(std::array<glm::vec3, 3> corners, Color color, bool doubleSided = false,
                                      std::shared_ptr<Node> parent = nullptr)
    {
        // Constant lighting lets tests compare pixels with the colour itself; the normals given
        // below then have no say.
        auto material = Material::make(color, LightingModel::constant);
        material->setDoubleSided(doubleSided);
        auto mesh = std::make_shared<Mesh>(std::vector<glm::vec3>(corners.begin(), corners.end()),
                                           std::vector<glm::vec3>(3, glm::vec3(0, 0, 1)), std::vector<std::uint32_t>{0, 1, 2});
        auto node = Node::make("triangle");
        node->setGeometry(std::make_shared<Geometry>(mesh, material));
        (parent ? parent : scene.rootNode())->addChild(node);
        // Handed back so that a test can move, hide, recolour or remove the triangle later.
        return node;
    }

    // Corners given on screen in counter-clockwise order as seen (y down on screen).
    std::shared_ptr<Node> addScreenTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Color color, float z = 0)
    {
        return addTriangle({onPlane(a, z), onPlane(b, z), onPlane(c, z)}, color);
    }

    // The result is a reference, so a test that compares two pictures copies the first into an
    // Image before it renders again.
    const Image& render(int width = size, int height = size)
    {
        renderer.setScene(&scene);
        renderer.setPointOfView(camera);
        return renderer.snapshot(0, width, height, 4);
    }

    static std::size_t coveredSamples(const Image& image)
    {
        // Turns alpha back into samples: 64 * 4 / 255 is 1.004 and rounds to 1, while 191 gives
        // 2.996 and rounds to 3. This holds only on a transparent background, since any other
        // would add to the alpha.
        std::size_t count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                count += std::size_t(std::lround(image.pixel(x, y)[3] * 4 / 255.0));
        }
        return count;
    }

    // Declared before the renderer, which is given a plain pointer to it, so the scene is
    // destroyed after the renderer.
    Scene scene;
    std::shared_ptr<Node> camera = Node::make("camera");
    SceneRenderer renderer;
};

// Distance in pixels from p to the line ab, positive on the inside of a triangle whose
// corners run counter-clockwise as seen.
float edgeDistance(glm::vec2 a, glm::vec2 b, glm::vec2 p)
{
    const glm::vec2 d = b - a;
    // The cross product over the edge length is the distance to the line. The minus is there
    // because y runs down on screen: for a = (10, 10), b = (10, 50) and p = (20, 30) the product
    // is −400, the length 40, and the result +10.
    return -(d.x * (p.y - a.y) - d.y * (p.x - a.x)) / std::sqrt(d.x * d.x + d.y * d.y);
}

// What moves a picture's content, and by how much on the screen: a node's shift in pixels, and
// anything else (a colour, a hidden node, the background, the size) as infinitely much.
TEST_F(RendererTest, FootprintMovementIsThePixelsAMeshMoved)
{
    auto node = addScreenTriangle({10, 10}, {10, 50}, {50, 30}, Color{1, 0, 0, 1});
    renderer.setScene(&scene);
    renderer.setPointOfView(camera);
    SceneRenderer::Footprint before;
    renderer.footprint(0, size, size, before);
    ASSERT_EQ(before.corners.size(), 8u);
    // The step in space that shifts a point on z = 0 by one pixel. The triangle lies wholly in
    // that plane, so all of it moves by the same number of pixels.
    const glm::vec3 pixelRight = onPlane({33, 32}) - onPlane({32, 32});
    constexpr double different = std::numeric_limits<double>::infinity();

    struct Case {
        const char* name;
        std::function<void()> change;
        int width;
        double movement;
    };
    const Case cases[] = {
        {"nothing", [] {}, size, 0},
        {"a quarter pixel right", [&] { node->setPosition(pixelRight * 0.25f); }, size, 0.25},
        {"three pixels right", [&] { node->setPosition(pixelRight * 3.0f); }, size, 3},
        {"another colour", [&] { node->geometry()->elements()[0].material->setDiffuse(Color{0, 1, 0, 1}); }, size,
         different},
        {"hidden", [&] { node->setHidden(true); }, size, different},
        {"another background", [&] { scene.setBackground(SceneBackground::flat(Color{0, 0, 1, 1})); }, size,
         different},
        {"another size", [] {}, size * 2, different},
    };
    for (const Case& c : cases) {
        c.change();
        SceneRenderer::Footprint after;
        renderer.footprint(0, c.width, size, after);
        // Infinity needs the exact comparison: the difference of two infinities is NaN, which no
        // tolerance accepts.
        if (std::isinf(c.movement))
            EXPECT_EQ(SceneRenderer::movement(before, after), different) << c.name;
        else
            EXPECT_NEAR(SceneRenderer::movement(before, after), c.movement, 1e-3) << c.name;
        node->setPosition(glm::vec3(0));
        node->setHidden(false);
        node->geometry()->elements()[0].material->setDiffuse(Color{1, 0, 0, 1});
        // Taken afresh because the background is not put back. Against the old footprint the case
        // of another size would come out infinite through the background alone and prove nothing
        // about the size.
        renderer.footprint(0, size, size, before);
    }
}

TEST_F(RendererTest, TriangleFillsItsInsideAndNothingOutside)
{
    const glm::vec2 a(10.3f, 5.7f), b(20.5f, 50.8f), c(55.2f, 12.1f);
    const Color red = Color::fromSrgb8(200, 30, 60);
    addScreenTriangle(a, b, c, red);
    const Image& image = render();

    int inside = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const glm::vec2 p(float(x) + 0.5f, float(y) + 0.5f);
            // The least of the three distances is positive only for a point inside all three
            // edges.
            const float d = std::min({edgeDistance(a, b, p), edgeDistance(b, c, p), edgeDistance(c, a, p)});
            const auto pixel = image.pixel(x, y);
            // No point of a pixel is farther than 0.71 from its centre, so beyond one pixel from
            // the edges all samples agree. The band in between is left to the coverage tests.
            if (d > 1.0f) {
                ++inside;
                EXPECT_EQ(pixel, (std::array<std::uint8_t, 4>{200, 30, 60, 255})) << x << "," << y;
            } else if (d < -1.0f) {
                EXPECT_EQ(pixel[3], 0) << x << "," << y;
            }
        }
    }
    EXPECT_GT(inside, 300);
    // Half the cross product of two sides, here about 980 pixels or 3919 samples. The tolerance is
    // half a pixel along the perimeter of about 144 pixels, which is 287 samples.
    const double area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    const double perimeter = glm::length(b - a) + glm::length(c - b) + glm::length(a - c);
    const double covered = double(renderer.statistics().samplesCovered);
    EXPECT_NEAR(covered, 4 * area, 4 * perimeter * 0.5);
    // With a single triangle nothing overlaps, so the renderer's count and the one read from alpha
    // must be the same.
    EXPECT_EQ(std::size_t(covered), coveredSamples(image));
}

TEST_F(RendererTest, EdgePixelsShowQuarterCoverageOnATransparentBackground)
{
    addScreenTriangle({3.3f, 4.1f}, {12.7f, 60.2f}, {61.9f, 30.4f}, Color::fromSrgb8(10, 200, 90));
    const Image& image = render();
    std::set<int> alphas;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            alphas.insert(image.pixel(x, y)[3]);
    }
    // Zero to four covered samples as rounded quarters of 255: 63.75 becomes 64, 127.5 becomes 128
    // and 191.25 becomes 191.
    for (int alpha : alphas)
        EXPECT_TRUE(alpha == 0 || alpha == 64 || alpha == 128 || alpha == 191 || alpha == 255) << alpha;
    EXPECT_TRUE(alphas.count(0) && alphas.count(255));
    // More than three values means both extremes and at least two of the partial steps.
    EXPECT_GT(alphas.size(), 3u) << "edges are anti-aliased";
}

TEST_F(RendererTest, ASharedEdgeCoversEverySampleOnce)
{
    const glm::vec2 p0(7.37f, 9.11f), p1(58.13f, 3.91f), p2(51.77f, 57.03f), p3(4.29f, 49.87f);
    const Color blue = Color::fromSrgb8(20, 40, 220);
    // Both triangles run along the diagonal from p0 to p2, in opposite directions, which keeps
    // each of them counter-clockwise as seen.
    addScreenTriangle(p0, p3, p2, blue);
    addScreenTriangle(p0, p2, p1, blue);
    const Image& image = render();
    EXPECT_EQ(renderer.statistics().samplesCovered, coveredSamples(image)) << "no sample is covered twice";
    // Along the diagonal every pixel well inside the quad is full: no cracks.
    for (int i = 8; i < 48; ++i) {
        // Walks from one seventh to about five sixths of the diagonal and so stays clear of the
        // corners, where partly covered pixels are right.
        const glm::vec2 at = p0 + (p2 - p0) * (float(i) / 56.0f);
        EXPECT_EQ(image.pixel(int(at.x), int(at.y))[3], 255) << i;
    }
}

TEST_F(RendererTest, DepthDecidesWhatShowsNotTheOrder)
{
    Image first;
    Image second;
    for (int order = 0; order < 2; ++order) {
        // The near triangle is 8 units from the camera and the far one 13. onPlane takes the depth
        // into account, so both still land on the pixels named and overlap at (30, 30).
        auto near = [&] {
            return addTriangle({onPlane({5, 5}, 2), onPlane({10, 60}, 2), onPlane({60, 30}, 2)}, Color::fromSrgb8(255, 0, 0));
        };
        auto far = [&] {
            return addTriangle({onPlane({2, 30}, -3), onPlane({50, 62}, -3), onPlane({40, 2}, -3)}, Color::fromSrgb8(0, 0, 255));
        };
        std::shared_ptr<Node> a = order == 0 ? near() : far();
        std::shared_ptr<Node> b = order == 0 ? far() : near();
        (order == 0 ? first : second) = render();
        // Both leave the scene so that the second round draws the same two triangles in the
        // opposite order and nothing else.
        a->removeFromParent();
        b->removeFromParent();
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.pixel(30, 30), (std::array<std::uint8_t, 4>{255, 0, 0, 255})) << "the nearer one in front";
}

TEST_F(RendererTest, BackFacesAndHiddenNodesDrawNothing)
{
    // Clockwise as seen: its back faces the camera.
    auto back = addScreenTriangle({5, 5}, {60, 10}, {30, 60}, Color::fromSrgb8(255, 255, 0));
    auto group = Node::make("group");
    scene.rootNode()->addChild(group);
    addTriangle({onPlane({5, 5}), onPlane({10, 60}), onPlane({60, 30})}, Color::fromSrgb8(0, 255, 0), false, group);
    // Only the group is hidden, not the triangle in it, so this checks that hiding reaches the
    // children.
    group->setHidden(true);
    const Image& hidden = render();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            ASSERT_EQ(hidden.pixel(x, y)[3], 0) << x << "," << y;
    }
    back->geometry()->elements().front().material->setDoubleSided(true);
    // The green triangle is still hidden, so the coverage here can come only from the one seen
    // from behind.
    EXPECT_EQ(render().pixel(30, 25)[3], 255) << "double-sided shows its back";
}

TEST_F(RendererTest, TrianglesAcrossTheNearPlaneOrFarOffStayInside)
{
    // A floor running from behind the camera into the distance.
    addTriangle({glm::vec3(-5, -1, 20), glm::vec3(5, -1, 20), glm::vec3(0, -1, -50)}, Color::fromSrgb8(90, 90, 90));
    // Huge but finite, and far off to one side.
    addTriangle({glm::vec3(1e20f, 0, 0), glm::vec3(1e20f, 1e20f, 0), glm::vec3(2e20f, 0, -1e20f)}, Color::fromSrgb8(255, 0, 0),
                true);
    // Far beyond the screen on every side, behind everything else: it fills the background.
    addTriangle({glm::vec3(-3e30f, -3e30f, -60), glm::vec3(3e30f, -3e30f, -60), glm::vec3(0, 3e30f, -60)},
                Color::fromSrgb8(0, 0, 255), true);
    // Not finite at all.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad corner must not disturb the other triangles, which are checked in the same picture.
    addTriangle({glm::vec3(nan, 0, 0), glm::vec3(1, 1, 0), glm::vec3(0, 1, 0)}, Color::fromSrgb8(0, 255, 0), true);
    const Image& image = render();
    ASSERT_EQ(image.width(), size);
    int floor = 0;
    // With a level camera the horizon is at row 32. Counting starts two rows below it, and of the
    // 30 rows left more than 20 must show the floor in the middle column.
    for (int y = size / 2 + 2; y < size; ++y)
        floor += image.pixel(size / 2, y) == std::array<std::uint8_t, 4>{90, 90, 90, 255};
    EXPECT_GT(floor, 20) << "the visible part of the floor is drawn";
    EXPECT_EQ(image.pixel(size / 2, 2), (std::array<std::uint8_t, 4>{0, 0, 255, 255})) << "the far one behind it";
    EXPECT_EQ(image.pixel(0, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

TEST_F(RendererTest, ConstantMaterialGivesItsExactColour)
{
    for (const Color color : {Color::fromSrgb8(1, 2, 3), Color::fromSrgb8(128, 64, 250), Color::fromSrgb8(255, 255, 255)}) {
        auto node = addScreenTriangle({0, 0}, {0, 64}, {64, 32}, color);
        const auto pixel = render().pixel(10, 32);
        EXPECT_EQ(pixel[0], std::lround(color.r * 255));
        EXPECT_EQ(pixel[1], std::lround(color.g * 255));
        EXPECT_EQ(pixel[2], std::lround(color.b * 255));
        // The next colour uses the same corners at the same depth, so the old triangle has to go
        // first.
        node->removeFromParent();
    }
}

TEST_F(RendererTest, ALitSphereIsBrightestTowardsItsLight)
{
    auto sphere = Node::make("sphere");
    sphere->setGeometry(std::make_shared<Geometry>(std::make_shared<Mesh>(primitives::sphere(2, 32)),
                                                   Material::make(Color::fromSrgb8(180, 180, 180))));
    scene.rootNode()->addChild(sphere);
    auto light = Node::make("light");
    light->setLight(Light{1000, Color::white()});
    // Its −Z turned to −X: the light comes from +X.
    light->setEulerAngles({0, std::numbers::pi_v<float> / 2, 0});
    scene.rootNode()->addChild(light);
    const Image& image = render();
    // A plain sum of the channels is enough, as only which side is brighter matters and not by how
    // much.
    auto brightness = [&image](int x, int y) {
        const auto p = image.pixel(x, y);
        return p[0] + p[1] + p[2];
    };
    EXPECT_GT(brightness(40, 32), brightness(24, 32));
    EXPECT_GT(brightness(36, 32), brightness(32, 32));
    EXPECT_EQ(image.pixel(32, 32)[3], 255);
}

TEST_F(RendererTest, SameBytesEveryTimeWhateverWasDrawnBetween)
{
    scene.setBackground(SceneBackground::radialGlow(Color::white(), Color::fromSrgb8(47, 201, 140), {0.5f, 0.41f}, 0.77f,
                                                    {{0, 0.24f}, {0.45f, 0.108f}, {1, 0}}));
    addScreenTriangle({3, 3}, {10, 60}, {60, 20}, Color::fromSrgb8(30, 60, 90));
    const Image first = render();
    EXPECT_EQ(first, render());

    Scene other;
    other.setBackground(SceneBackground::flat(Color::fromSrgb8(10, 10, 10)));
    // A second renderer with its own scene shares the camera node, and below this renderer draws
    // another size with one sample. Neither may leave a trace in the next picture.
    SceneRenderer otherRenderer(&other, camera);
    otherRenderer.snapshot(0, 33, 17, 1);
    renderer.snapshot(0, 17, 33, 1);
    EXPECT_EQ(first, render());
}

TEST_F(RendererTest, SizesOutsideTheRangeGiveAnEmptyPicture)
{
    addScreenTriangle({3, 3}, {10, 60}, {60, 20}, Color::fromSrgb8(30, 60, 90));
    EXPECT_TRUE(render(0, 10).isEmpty());
    EXPECT_TRUE(render(10, -1).isEmpty());
    EXPECT_TRUE(render(SceneRenderer::maximumSize + 1, 8).isEmpty());
    // A usable size after three refused ones still gives a picture.
    EXPECT_FALSE(render(8, 8).isEmpty());
}

TEST_F(RendererTest, ProjectionPutsTheViewWhereExpected)
{
    camera->lookAt({0, 0, 0});
    renderer.setPointOfView(camera);
    const auto center = renderer.projectPoint({0, 0, 0}, 80, 60, 0);
    ASSERT_TRUE(center);
    EXPECT_NEAR(center->x, 40, 1e-3f);
    EXPECT_NEAR(center->y, 30, 1e-3f);
    // Half the height of the view at the origin, about 3.64 units. The angle is vertical, so the
    // 80 by 60 shape does not change it.
    const float top = distance * std::tan(fov * std::numbers::pi_v<float> / 360);
    renderer.setPointOfView(camera);
    const auto edge = renderer.projectPoint({0, top, 0}, 80, 60, 0);
    ASSERT_TRUE(edge);
    EXPECT_NEAR(edge->y, 0, 1e-3f) << "the upper edge of the field of view is the top row";
    EXPECT_NEAR(edge->x, 40, 1e-3f);
    EXPECT_FALSE(renderer.projectPoint({0, 0, distance + 1}, 80, 60, 0)) << "behind the camera";
}

TEST_F(RendererTest, GlowIsBlendedOnSrgbValuesAndStretchedWithThePicture)
{
    // Half-strength pure green over white at the centre: half-way on sRGB values is 128,
    // not the lighter value a blend in linear light would give.
    scene.setBackground(SceneBackground::radialGlow(Color::white(), Color::fromSrgb8(0, 255, 0), {0.5f, 0.5f}, 0.5f,
                                                    {{0, 0.5f}, {1, 0}}));
    // An odd size puts the centre of pixel 32 exactly in the middle: 32.5 / 65 is 0.5. In the wide
    // picture 64.5 / 129 and 16.5 / 33 do the same.
    const Image square = render(65, 65);
    const auto middle = square.pixel(32, 32);
    EXPECT_NEAR(middle[0], 128, 1);
    EXPECT_EQ(middle[1], 255);
    EXPECT_EQ(middle[3], 255);
    const Image wide = render(129, 33);
    EXPECT_EQ(wide.pixel(64, 16), middle) << "the centre is the centre of the picture";
    EXPECT_EQ(wide.pixel(32, 16), wide.pixel(96, 16));
    // A circle in pixels would leave a quarter of the way across white; stretched, it is tinted.
    EXPECT_LT(wide.pixel(32, 16)[0], 230);
    // Column 32 of 129 and column 16 of 65 both lie about a quarter of the way across, so a glow
    // that stretches with the picture tints them alike.
    EXPECT_NEAR(wide.pixel(32, 16)[0], square.pixel(16, 32)[0], 2);
}

} // namespace
} // namespace platform
