/*
 * Draws a scene on the CPU into an 8-bit RGBA image for a given time. A snapshot prepares
 * background and buffers, sets up the camera, flattens the node tree into lights and drawables,
 * then projects, lights and rasterises the meshes; with four samples a last pass averages them
 * into pixels. Projected and lit corners are kept between snapshots by position in the draw list
 * and reused while their inputs stay the same bits. Projecting a point and measuring movement use
 * the same camera but no frame buffers, so they need no snapshot first.
 */
#include "platform/scene/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <type_traits>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "platform/scene/Geometry.h"
#include "platform/scene/Material.h"
#include "platform/scene/Mesh.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace platform {

namespace {

// Screen positions are fixed point with 8 fractional bits (3.5 pixels is 896), which keeps the
// edge functions exact integers. Two triangles sharing an edge therefore agree on it.
constexpr int subPixelBits = 8;
constexpr std::int64_t subPixel = 1 << subPixelBits;
// Sample positions inside a pixel, in 1/256 pixel: a rotated grid of four, or the centre.
template <int Samples>
struct SampleGrid;
template <>
struct SampleGrid<4> {
    // All four x and all four y differ, so an almost upright or level edge passes the samples one
    // at a time and shows four steps instead of two.
    static constexpr int offsets[4][2] = {{96, 32}, {224, 96}, {32, 160}, {160, 224}};
};
template <>
struct SampleGrid<1> {
    static constexpr int offsets[1][2] = {{128, 128}};
};
// Clip-space guard band: vertices are kept within this many half-widths of the view.
constexpr float guardBand = 4.0f;
constexpr float pi = std::numbers::pi_v<float>;

// Red is in the lowest byte, so copying the word to memory on a little-endian machine gives R, G,
// B, A.
std::uint32_t pack(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | std::uint32_t(a) << 24;
}

bool finite(const glm::vec4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Plane distances of a clip-space point: near (z ≥ −w) and the guard band.
float planeDistance(const glm::vec4& p, int plane)
{
    // Zero or more is inside. Nothing is divided by w, so this also works behind the camera. With
    // x = 5 and w = 1, plane 1 gives 4 − 5 = −1, outside. The plane numbers are outcode bits 0 to
    // 4 as well, and drawClippedTriangle repeats the same order.
    switch (plane) {
    case 0:
        return p.z + p.w;
    case 1:
        return guardBand * p.w - p.x;
    case 2:
        return guardBand * p.w + p.x;
    case 3:
        return guardBand * p.w - p.y;
    default:
        return guardBand * p.w + p.y;
    }
}

// Nearest integer, halves away from zero; values are bounded by the guard band.
std::int64_t roundToInt(double value)
{
    // The cast cuts towards zero, so the half is added on the value's own side: −2.5 becomes −3.
    return std::int64_t(value >= 0 ? value + 0.5 : value - 0.5);
}

// Bit for bit, so that kept corners are only reused when making them again would give the
// same bits (a negative zero or a NaN counts as a change).
template <class T>
bool sameBits(const T& a, const T& b)
{
    // A type with padding is refused, since its unused bytes could differ between equal values.
    // Floating-point types fail the first trait and are therefore listed by hand.
    static_assert(std::has_unique_object_representations_v<T> || std::is_floating_point_v<T>
                  || std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec4> || std::is_same_v<T, glm::mat4>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Set bits of a four-sample mask: 11, binary 1011, gives 3.
constexpr std::uint8_t bitCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// GGX distribution of the microfacet normals. At nDotH = 1 it is 1 / (π·a2), so a small alpha
// gives a high, narrow highlight.
float ggx(float nDotH, float alpha)
{
    const float a2 = alpha * alpha;
    const float d = nDotH * nDotH * (a2 - 1) + 1;
    return a2 / (pi * d * d);
}

// Smith shadowing with the usual 1 / (4·nDotL·nDotV) already folded in, so the caller must not
// divide by it again. With both cosines 1 it gives 0.5 / 2 = 0.25.
float smithVisibility(float nDotL, float nDotV, float alpha)
{
    const float a2 = alpha * alpha;
    const float gv = nDotL * std::sqrt(nDotV * nDotV * (1 - a2) + a2);
    const float gl = nDotV * std::sqrt(nDotL * nDotL * (1 - a2) + a2);
    const float sum = gv + gl;
    return sum > 0 ? 0.5f / sum : 0.0f;
}

// The fifth power of 1 − cosine: 0 looking straight on, 1 at a grazing angle, and 0.03125 at
// cosine 0.5.
float schlickWeight(float cosine)
{
    const float m = std::clamp(1 - cosine, 0.0f, 1.0f);
    const float m2 = m * m;
    return m2 * m2 * m;
}

} // namespace

// The scene comes as a bare pointer and must outlive the renderer; with null the picture is just
// transparent. A null point of view leaves a default camera at the origin.
SceneRenderer::SceneRenderer(const Scene* scene, std::shared_ptr<const Node> pointOfView)
    : m_scene(scene)
    , m_pointOfView(std::move(pointOfView))
{
}

// camera is an output too: it is overwritten when the node has a camera of its own and stays as
// passed otherwise.
glm::mat4 SceneRenderer::cameraPlacement(double time, Camera& camera) const
{
    glm::mat4 cameraWorld(1);
    if (m_pointOfView) {
        if (m_pointOfView->camera())
            camera = *m_pointOfView->camera();
        cameraWorld = m_pointOfView->presentationWorldTransform(time);
    }
    // The view ignores the camera node's scale.
    glm::mat4 rigid(1);
    // A column scaled to zero has no direction left, so the matching unit axis stands in and no
    // NaN reaches the view matrix.
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 axis(cameraWorld[i]);
        const float length = glm::length(axis);
        rigid[i] = glm::vec4(length > 0 ? axis / length : glm::vec3(i == 0, i == 1, i == 2), 0);
    }
    rigid[3] = cameraWorld[3];
    return rigid;
}

bool SceneRenderer::prepareCamera(double time, int width, int height)
{
    Camera camera;
    const glm::mat4 rigid = cameraPlacement(time, camera);
    m_cameraPosition = glm::vec3(rigid[3]);
    m_view = glm::inverse(rigid);
    m_projection = camera.projection(float(width) / float(height));
    m_viewProjection = m_projection * m_view;
    // One NaN here would spoil all the vertices, so the snapshot then shows the background alone.
    if (!finite(m_viewProjection[0]) || !finite(m_viewProjection[1]) || !finite(m_viewProjection[2])
        || !finite(m_viewProjection[3]))
        return false;
    // Frustum planes (inside: dot ≥ 0), normalised, from the rows of the matrix.
    const glm::mat4 t = glm::transpose(m_viewProjection);
    // Inside means −w ≤ x ≤ w, and x + w ≥ 0 is row 3 plus row 0 applied to the point; y and z go
    // the same way. glm indexes columns, hence the transpose.
    const glm::vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (int i = 0; i < 6; ++i) {
        const float length = glm::length(glm::vec3(planes[i]));
        // With a normal of length 1 the dot product becomes a distance in world units, which
        // drawElement compares with a mesh's radius.
        m_frustum[i] = length > 0 ? planes[i] / length : planes[i];
    }
    return true;
}

// Fills m_lights and m_drawables depth first, multiplying world transforms down from the parent. A
// hidden node takes its whole subtree with it, lights included.
void SceneRenderer::collect(const Node& node, const glm::mat4& parentWorld, double time)
{
    if (node.isHidden())
        return;
    const glm::mat4 world = parentWorld * node.presentationTransform(time);
    if (node.light()) {
        // A light shines along its node's −Z; the stored direction is turned round to point
        // towards the light, as shade needs it. A node scaled to nothing has no direction and adds
        // no light.
        const glm::vec3 along = glm::mat3(world) * glm::vec3(0, 0, -1);
        const float length = glm::length(along);
        if (length > 0 && std::isfinite(length))
            m_lights.push_back({-along / length, node.light()->radiance()});
    }
    if (const auto& geometry = node.geometry()) {
        // Meshes and materials are noted by address, so the tree must not change before drawing is
        // done.
        for (const auto& element : geometry->elements())
            m_drawables.push_back({world, &element.mesh, element.material.get()});
    }
    for (const auto& child : node.children())
        collect(*child, world, time);
}

void SceneRenderer::prepareBackground(int width, int height)
{
    static const SceneBackground none;
    const SceneBackground& wanted = m_scene ? m_scene->background() : none;
    // The key is compared by value, so setting an equal background again does not cause the pixels
    // to be worked out anew.
    if (m_backgroundValid && m_backgroundWidth == width && m_backgroundHeight == height && m_backgroundKey == wanted)
        return;
    m_backgroundKey = wanted;
    m_backgroundWidth = width;
    m_backgroundHeight = height;
    m_backgroundValid = true;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    m_backgroundLinear.resize(count);
    m_backgroundBytes.resize(count);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Taken at the pixel's centre: in a picture 4 wide, column 0 looks at 0.125.
            const glm::vec2 point((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height));
            const Color color = wanted.colorAt(point);
            const float a = std::clamp(color.a, 0.0f, 1.0f);
            const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
            // Two premultiplied forms of one colour: linear floats, which resolve averages with
            // partly covered pixels, and bytes for pixels shown as they are. The bytes multiply
            // the sRGB value by alpha, not the linear one.
            m_backgroundLinear[at] = glm::vec4(color.linear() * a, a);
            const auto channel = [a](float value) {
                return std::uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * a * 255.0f));
            };
            m_backgroundBytes[at] = pack(channel(color.r), channel(color.g), channel(color.b),
                                         std::uint8_t(std::lround(a * 255.0f)));
        }
    }
}

// The result refers to the image held here, so the next call overwrites it. A size of zero or
// less, or above maximumSize, gives an empty image. The order matters: background and sRGB tables
// come before drawing, and noteLighting runs after collect and before the first drawElement, which
// compares the lighting number.
const Image& SceneRenderer::snapshot(double time, int width, int height, int samples)
{
    m_statistics = {};
    if (width <= 0 || height <= 0 || width > maximumSize || height > maximumSize) {
        m_image.resize(0, 0);
        return m_image;
    }
    m_width = width;
    m_height = height;
    // Two sample grids exist, so 2 and 16 both mean four samples, and 0 means one.
    m_samples = samples > 1 ? 4 : 1;
    m_time = time;
    m_image.resize(width, height);
    prepareBackground(width, height);
    m_srgb = &srgbTables();

    const std::size_t sampleCount = std::size_t(width) * std::size_t(height) * std::size_t(m_samples);
    m_depth.resize(sampleCount);
    // Farther than any finite depth, so the first surface on a sample passes the depth test.
    std::fill(m_depth.begin(), m_depth.end(), std::numeric_limits<float>::infinity());
    // With one sample a pixel, a pixel no triangle covers is the background: the picture
    // starts as that and the samples are drawn straight into it (no copy of a frame).
    if (m_samples == 1) {
        // Swapping with an empty vector gives the memory back, which clear would keep.
        std::vector<std::uint32_t>().swap(m_colors);
        std::memcpy(m_image.data(), m_backgroundBytes.data(), m_backgroundBytes.size() * sizeof(std::uint32_t));
    } else {
        m_colors.resize(sampleCount);
        // Zero marks a sample that no triangle has reached; resolve puts the background there.
        std::fill(m_colors.begin(), m_colors.end(), 0u);
    }

    m_lights.clear();
    m_drawables.clear();
    if (m_scene && prepareCamera(time, width, height)) {
        collect(*m_scene->rootNode(), glm::mat4(1), time);
        noteLighting();
        // Grown without clearing, so that drawable i finds its corners from the last snapshot. If
        // nodes were added or removed the positions shift, and drawElement notices a different
        // mesh or matrix.
        if (m_corners.size() < m_drawables.size())
            m_corners.resize(m_drawables.size());
        for (std::size_t i = 0; i < m_drawables.size(); ++i)
            drawElement(m_drawables[i], m_corners[i], time);
        // Meshes no longer drawn are let go.
        m_corners.resize(m_drawables.size());
    }
    resolve();
    return m_image;
}

std::optional<glm::vec2> SceneRenderer::projectPoint(glm::vec3 world, int width, int height, double time) const
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    Camera camera;
    const glm::mat4 rigid = cameraPlacement(time, camera);
    const glm::vec4 clip = camera.projection(float(width) / float(height)) * glm::inverse(rigid) * glm::vec4(world, 1);
    // With w at or below 0 the point is not in front of the eye, and dividing by w would mirror it
    // into the picture.
    if (!finite(clip) || !(clip.w > 0))
        return std::nullopt;
    const float x = clip.x / clip.w;
    const float y = clip.y / clip.w;
    // Clip space has y up and pixels have y down, hence the minus: clip position (0, 0) lands on
    // (320, 240) in a 640 × 480 picture. Points beyond the edges are returned as they fall, not
    // cut off.
    return glm::vec2((x * 0.5f + 0.5f) * float(width), (0.5f - y * 0.5f) * float(height));
}

// Notes the eight box corners of each drawn element in pixels, and its diffuse colour, for
// movement to compare. The walk follows the same order and skips the same hidden nodes as collect,
// so for an unchanged tree the entries of two footprints match one to one.
void SceneRenderer::footprint(double time, int width, int height, Footprint& out) const
{
    out.width = width;
    out.height = height;
    out.background = m_scene ? m_scene->backgroundRedraws() : 0;
    out.corners.clear();
    out.colours.clear();
    if (!m_scene || width <= 0 || height <= 0)
        return;
    Camera camera;
    const glm::mat4 rigid = cameraPlacement(time, camera);
    const glm::mat4 viewProjection = camera.projection(float(width) / float(height)) * glm::inverse(rigid);
    // The lambda gets itself as an argument because it cannot name itself while being defined.
    const auto visit = [&](const auto& self, const Node& node, const glm::mat4& parentWorld) -> void {
        if (node.isHidden())
            return;
        const glm::mat4 world = parentWorld * node.presentationTransform(time);
        if (const auto& geometry = node.geometry()) {
            const glm::mat4 clipFromModel = viewProjection * world;
            for (const auto& element : geometry->elements()) {
                const glm::vec3 low = element.mesh->boundsMin();
                const glm::vec3 high = element.mesh->boundsMax();
                for (int corner = 0; corner < 8; ++corner) {
                    // Bits 0, 1 and 2 choose the side in x, y and z: corner 5 is high x, low y,
                    // high z.
                    const glm::vec3 point(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                                          corner & 4 ? high.z : low.z);
                    const glm::vec4 clip = clipFromModel * glm::vec4(point, 1);
                    if (!finite(clip) || !(clip.w > 0)) {
                        // The NaN keeps the entry in its place and later makes the distance
                        // non-finite, so movement reports infinity: a box reaching behind the eye
                        // counts as moved even when it stands still.
                        out.corners.emplace_back(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN());
                        continue;
                    }
                    out.corners.emplace_back((clip.x / clip.w * 0.5f + 0.5f) * float(width),
                                             (0.5f - clip.y / clip.w * 0.5f) * float(height));
                }
                out.colours.push_back(element.material->presentationDiffuse(time));
            }
        }
        for (const auto& child : node.children())
            self(self, *child, world);
    };
    visit(visit, *m_scene->rootNode(), glm::mat4(1));
}

// The farthest any box corner travelled, in pixels: a shift by (3, 4) gives 5. Infinity means the
// two cannot be compared or a colour differs visibly; two footprints without entries but otherwise
// equal give 0.
double SceneRenderer::movement(const Footprint& from, const Footprint& to)
{
    constexpr double different = std::numeric_limits<double>::infinity();
    if (from.width != to.width || from.height != to.height || from.background != to.background
        || from.corners.size() != to.corners.size() || from.colours.size() != to.colours.size())
        return different;
    // Colours are compared as they are drawn, in 8-bit steps.
    const auto byte = [](float value) { return std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f); };
    for (std::size_t i = 0; i < from.colours.size(); ++i) {
        const Color& a = from.colours[i];
        const Color& b = to.colours[i];
        if (byte(a.r) != byte(b.r) || byte(a.g) != byte(b.g) || byte(a.b) != byte(b.b) || byte(a.a) != byte(b.a))
            return different;
    }
    double farthest = 0;
    for (std::size_t i = 0; i < from.corners.size(); ++i) {
        const double distance = glm::length(glm::dvec2(to.corners[i] - from.corners[i]));
        // Tested first because std::max would drop a NaN silently, comparisons with it being
        // false.
        if (!std::isfinite(distance))
            return different;
        farthest = std::max(farthest, distance);
    }
    return farthest;
}

// Light leaving a surface point towards the eye, in linear values. It expects a normal of length 1
// that already points to the seen side, which litCorner takes care of. It runs for corners, not
// pixels; the rasteriser blends the results.
glm::vec3 SceneRenderer::shade(const SurfaceParameters& s, const glm::vec3& position, const glm::vec3& normal) const
{
    if (s.constant)
        return s.albedo;
    const auto& environment = m_scene->lightingEnvironment();
    glm::vec3 toEye = m_cameraPosition - position;
    const float eyeDistance = glm::length(toEye);
    toEye = eyeDistance > 0 ? toEye / eyeDistance : glm::vec3(0, 0, 1);
    // Kept above zero because a smoothed normal can tilt away from the eye near the outline.
    const float nDotV = std::max(glm::dot(normal, toEye), 1e-4f);

    // Light from the surroundings: the gradient seen along the normal for the diffuse part,
    // along the reflected ray (bent towards the normal as the surface roughens) for the rest.
    glm::vec3 color = s.diffuse * environment.radiance(normal.y);
    const glm::vec3 reflected = glm::reflect(-toEye, normal);
    const float fresnel = schlickWeight(nDotV);
    // Reflection grows towards grazing angles, but roughness limits how far: f0 0.04 with
    // roughness 0.8 rises to 0.2 at most, not to 1.
    const glm::vec3 f = s.f0 + (glm::max(glm::vec3(1 - s.roughness), s.f0) - s.f0) * fresnel;
    const float bend = s.roughness * s.roughness;
    color += environment.radiance(reflected.y * (1 - bend) + normal.y * bend) * f;
    const float coatFresnel = 0.04f + 0.96f * fresnel;
    const float coat = s.clearCoat * coatFresnel;
    if (coat > 0) {
        // What the coat reflects is taken from the layers beneath, so the two shares add up to
        // one: a full coat seen straight on takes 0.04 and leaves 0.96.
        color *= 1 - coat;
        color += environment.radiance(reflected.y) * coat;
    }

    for (const auto& light : m_lights) {
        const float nDotL = glm::dot(normal, light.direction);
        if (nDotL <= 0)
            continue;
        const glm::vec3 half = glm::normalize(light.direction + toEye);
        const float nDotH = std::max(glm::dot(normal, half), 0.0f);
        const float vDotH = std::max(glm::dot(toEye, half), 0.0f);
        const glm::vec3 fresnelH = s.f0 + (glm::vec3(1) - s.f0) * schlickWeight(vDotH);
        // The π cancels the one inside ggx. The diffuse part below carries no 1/π either, so both
        // stay on the same scale.
        const glm::vec3 specular = fresnelH * (ggx(nDotH, s.alpha) * smithVisibility(nDotL, nDotV, s.alpha) * pi);
        glm::vec3 lit = (s.diffuse + specular) * nDotL;
        if (s.clearCoat > 0) {
            constexpr float coatAlpha = 0.05f;
            // The coat has a narrow highlight of its own, whatever the roughness beneath, and
            // again dims the rest by its share.
            const float coatF = (0.04f + 0.96f * schlickWeight(vDotH)) * s.clearCoat;
            lit = lit * (1 - coatF)
                + glm::vec3(coatF * ggx(nDotH, coatAlpha) * smithVisibility(nDotL, nDotV, coatAlpha) * pi * nDotL);
        }
        color += lit * light.radiance;
    }
    return color;
}

// Raises m_lighting when the eye, a light or the surroundings differ from those last noted. Meshes
// then compare a single number instead of all of this, and corners lit under an older number are
// lit again.
void SceneRenderer::noteLighting()
{
    const LightingEnvironment& environment = m_scene->lightingEnvironment();
    bool same = sameBits(m_litFrom, m_cameraPosition) && m_lights.size() == m_litBy.size()
        && sameBits(m_litIntensity, environment.intensity()) && m_litStops.size() == environment.stops().size();
    // The sizes were compared first, so both lists can be indexed alike; same also ends the loops
    // at the first difference.
    for (std::size_t i = 0; same && i < m_lights.size(); ++i)
        same = sameBits(m_lights[i].direction, m_litBy[i].direction) && sameBits(m_lights[i].radiance, m_litBy[i].radiance);
    for (std::size_t i = 0; same && i < m_litStops.size(); ++i) {
        const auto& a = m_litStops[i];
        const auto& b = environment.stops()[i];
        same = sameBits(a.location, b.location) && sameBits(a.color.r, b.color.r) && sameBits(a.color.g, b.color.g)
            && sameBits(a.color.b, b.color.b) && sameBits(a.color.a, b.color.a);
    }
    if (same)
        return;
    m_litBy = m_lights;
    m_litFrom = m_cameraPosition;
    m_litStops = environment.stops();
    m_litIntensity = environment.intensity();
    ++m_lighting;
}

// Culls the mesh by its bounding sphere, gathers the surface values, projects the corners unless
// the kept ones still hold, then walks the triangles and lights corners on demand. kept belongs to
// a place in the draw list, not to a mesh, so it may hold another mesh's corners and must be
// checked first.
void SceneRenderer::drawElement(const Drawable& drawable, MeshCorners& kept, double time)
{
    const Mesh& mesh = **drawable.mesh;
    const Material& material = *drawable.material;
    if (mesh.positions().empty() || mesh.indices().empty())
        return;

    // Whole mesh outside the view: nothing to do.
    const glm::vec3 center = glm::vec3(drawable.world * glm::vec4(mesh.boundsCenter(), 1));
    // Under uneven scaling the longest axis counts: lengths 1, 1 and 3 triple the radius.
    const float scale = std::max({glm::length(glm::vec3(drawable.world[0])), glm::length(glm::vec3(drawable.world[1])),
                                  glm::length(glm::vec3(drawable.world[2]))});
    const float radius = mesh.boundsRadius() * scale;
    if (!std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z))
        return;
    for (const auto& plane : m_frustum) {
        // Outside when the centre lies more than a radius behind one plane: −5 with radius 4 is
        // culled, −3 is not.
        if (glm::dot(glm::vec3(plane), center) + plane.w < -radius) {
            ++m_statistics.meshesCulled;
            return;
        }
    }

    SurfaceParameters surface;
    const Color diffuse = material.presentationDiffuse(time);
    surface.constant = material.lightingModel() == LightingModel::constant;
    surface.albedo = diffuse.linear();
    const float metal = material.metalness();
    surface.diffuse = surface.albedo * (1 - metal);
    // Metals lose their diffuse part and tint their reflections, other materials reflect 4 %.
    // Metalness 0.5 with albedo 0.8 gives diffuse 0.4 and f0 0.42.
    surface.f0 = glm::mix(glm::vec3(0.04f), surface.albedo, metal);
    // Roughness 0 would make alpha 0, and ggx would then divide zero by zero at the centre of a
    // highlight.
    surface.roughness = std::clamp(material.roughness(), 0.03f, 1.0f);
    surface.alpha = surface.roughness * surface.roughness;
    surface.clearCoat = material.clearCoat();

    const bool doubleSided = material.isDoubleSided();
    const glm::mat4 clipFromModel = m_viewProjection * drawable.world;
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling,
    // where the plain matrix would tilt them.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(drawable.world)));
    const auto& positions = mesh.positions();
    const auto& normals = mesh.normals();
    const std::size_t count = positions.size();
    // Outcodes: the near plane and guard band (bits 0–4) call for clipping; wholly beyond one
    // side of the view (bits 5–9) means nothing to draw; bit 10 marks a non-finite corner.
    constexpr std::uint16_t clipBits = 0x1F;
    constexpr std::uint16_t rejectBits = 0x3E0;
    constexpr std::uint16_t brokenBit = 0x400;
    // The corners come from the mesh, its placement, the view and the size alone; their light
    // also from the surface, the lights, the eye and the surroundings.
    const bool projected = kept.mesh == *drawable.mesh && kept.width == m_width && kept.height == m_height
        && sameBits(kept.clipFromModel, clipFromModel) && kept.front.size() == count;
    // The world matrix is compared besides the clip matrix because camera and mesh moving together
    // leave the clip positions as they were but change the direction of the light.
    const bool lit = projected && sameBits(kept.world, drawable.world) && kept.lighting == m_lighting
        && kept.surface.constant == surface.constant && sameBits(kept.surface.albedo, surface.albedo)
        && sameBits(kept.surface.diffuse, surface.diffuse) && sameBits(kept.surface.f0, surface.f0)
        && sameBits(kept.surface.roughness, surface.roughness) && sameBits(kept.surface.alpha, surface.alpha)
        && sameBits(kept.surface.clearCoat, surface.clearCoat);
    // From here kept claims to match this drawable although its corners are remade further down. A
    // return between here and the end of the projection loop would leave stale corners under fresh
    // keys.
    kept.mesh = *drawable.mesh;
    kept.width = m_width;
    kept.height = m_height;
    kept.clipFromModel = clipFromModel;
    kept.world = drawable.world;
    kept.lighting = m_lighting;
    kept.surface = surface;
    std::vector<ShadedVertex>& front = kept.front;
    std::vector<ShadedVertex>& backVertices = kept.back;
    std::vector<ScreenVertex>& screen = kept.screen;
    std::vector<std::uint16_t>& outcodes = kept.outcodes;
    // Clearing the flags is enough, as colours are made again when asked for. If lit holds, the
    // flags stay and corners shaded in earlier snapshots are not shaded again.
    if (!lit) {
        kept.frontShaded.assign(count, 0);
        kept.backShaded.assign(count, 0);
    }
    // Checked apart from the keys, because a material can turn double-sided while projection and
    // light stay the same.
    if (doubleSided && backVertices.size() != count)
        backVertices.resize(count);
    if (!projected) {
        front.resize(count);
        screen.resize(count);
        outcodes.resize(count);
    }
    // Starting at count skips the loop when the kept positions still hold.
    for (std::size_t i = projected ? count : 0; i < count; ++i) {
        const glm::vec4 clip = clipFromModel * glm::vec4(positions[i], 1);
        front[i].clip = clip;
        std::uint16_t code = 0;
        if (!finite(clip)) {
            code = brokenBit;
        } else {
            // A set bit means outside that plane. With x = 5, y = z = 0 and w = 1, bit 1 is set
            // (beyond the guard band) and bit 5 as well (right of the view).
            for (int plane = 0; plane < 5; ++plane)
                code |= std::uint16_t((planeDistance(clip, plane) < 0) << plane);
            code |= std::uint16_t((clip.x > clip.w) << 5 | (clip.x < -clip.w) << 6 | (clip.y > clip.w) << 7
                                  | (clip.y < -clip.w) << 8 | (clip.z < -clip.w) << 9);
            // Corners that need clipping get no screen position. The triangle loop reads screen
            // only when none of its three corners has a clip bit, so the old entry is not used.
            if (!(code & clipBits))
                screen[i] = toScreen(clip, glm::vec3(0));
        }
        outcodes[i] = code;
    }

    // Vertices are lit when a triangle that faces the right way first needs them.
    auto litCorner = [&](std::uint32_t i, bool back) -> const ShadedVertex& {
        auto& flags = back ? kept.backShaded : kept.frontShaded;
        auto& vertices = back ? backVertices : front;
        // The flag is stored in kept, so a corner shared by several triangles, or by several
        // snapshots, is shaded once for each side.
        if (!flags[i]) {
            flags[i] = 1;
            const glm::vec3 world = glm::vec3(drawable.world * glm::vec4(positions[i], 1));
            glm::vec3 n = normalMatrix * normals[i];
            const float length = glm::length(n);
            // A flattened mesh can leave a normal of no length or a non-finite one; straight up
            // stands in, so that no NaN gets into the colour.
            n = length > 0 && std::isfinite(length) ? n / length : glm::vec3(0, 1, 0);
            vertices[i].clip = front[i].clip;
            // Both sides have their own colour, since a corner on the outline can be needed by a
            // front and a back triangle.
            vertices[i].color = shade(surface, world, back ? -n : n);
        }
        return vertices[i];
    };

    const auto& indices = mesh.indices();
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t ia = indices[t], ib = indices[t + 1], ic = indices[t + 2];
        const std::uint16_t oa = outcodes[ia], ob = outcodes[ib], oc = outcodes[ic];
        // The AND asks whether all three corners lie beyond the same side. Corners beyond
        // different sides can still span the view, so an OR would drop visible triangles.
        if (((oa | ob | oc) & brokenBit) || (oa & ob & oc & rejectBits))
            continue;
        if (!((oa | ob | oc) & clipBits)) {
            // In front of the camera and within the guard band: face by the signed area on
            // screen (y down, so counter-clockwise front faces come out negative).
            const ScreenVertex& sa = screen[ia];
            const ScreenVertex& sb = screen[ib];
            const ScreenVertex& sc = screen[ic];
            // Exact in integers, so zero means the triangle has no area left after snapping.
            // Corners at pixels (0, 0), (0, 1) and (1, 0) run down and then right, and give
            // −65536: a front face.
            const std::int64_t area = (sb.fx - sa.fx) * (sc.fy - sa.fy) - (sb.fy - sa.fy) * (sc.fx - sa.fx);
            if (area == 0)
                continue;
            const bool back = area > 0;
            if (back && !doubleSided)
                continue;
            // Lit only once the triangle covers a sample: many small ones cover none.
            const std::uint32_t corners[3] = {ia, ib, ic};
            const auto colour = [&](int k) -> const glm::vec3& { return litCorner(corners[k], back).color; };
            if (m_samples == 4)
                rasterizeWith<4>(sa, sb, sc, colour);
            else
                rasterizeWith<1>(sa, sb, sc, colour);
            continue;
        }
        // Reaching behind the camera or far out: face by the side of the triangle's plane the
        // eye is on, then clip.
        const glm::vec3 wa(drawable.world * glm::vec4(positions[ia], 1));
        const glm::vec3 wb(drawable.world * glm::vec4(positions[ib], 1));
        const glm::vec3 wc(drawable.world * glm::vec4(positions[ic], 1));
        const glm::vec3 faceNormal = glm::cross(wb - wa, wc - wa);
        // Written as a negation, so a triangle seen exactly edge-on, or one with a NaN, counts as
        // back.
        const bool back = !(glm::dot(faceNormal, m_cameraPosition - wa) > 0);
        if (back && !doubleSided)
            continue;
        // All three are lit at once here because clipping blends their colours into the new
        // corners.
        drawClippedTriangle(litCorner(ia, back), litCorner(ib, back), litCorner(ic, back));
    }
}

// Clips before the division by w, since a corner behind the eye has no usable place on the screen,
// and draws what is left as a fan.
void SceneRenderer::drawClippedTriangle(const ShadedVertex& a, const ShadedVertex& b, const ShadedVertex& c)
{
    bool inside = true;
    for (int plane = 0; plane < 5 && inside; ++plane) {
        inside = planeDistance(a.clip, plane) >= 0 && planeDistance(b.clip, plane) >= 0
            && planeDistance(c.clip, plane) >= 0;
    }
    if (inside) {
        rasterize(toScreen(a.clip, a.color), toScreen(b.clip, b.color), toScreen(c.clip, c.color));
        return;
    }
    // Sutherland–Hodgman against the near plane and the guard band, in double precision; each
    // new corner is put exactly on its plane so that far-off corners cannot leave it outside.
    struct Corner {
        glm::dvec4 clip;
        glm::vec3 color;
    };
    const auto distanceTo = [](const glm::dvec4& p, int plane) {
        switch (plane) {
        case 0:
            return p.z + p.w;
        case 1:
            return double(guardBand) * p.w - p.x;
        case 2:
            return double(guardBand) * p.w + p.x;
        case 3:
            return double(guardBand) * p.w - p.y;
        default:
            return double(guardBand) * p.w + p.y;
        }
    };
    const auto snap = [](glm::dvec4& p, int plane) {
        switch (plane) {
        case 0:
            p.z = -p.w;
            break;
        case 1:
            p.x = double(guardBand) * p.w;
            break;
        case 2:
            p.x = -double(guardBand) * p.w;
            break;
        case 3:
            p.y = double(guardBand) * p.w;
            break;
        default:
            p.y = -double(guardBand) * p.w;
            break;
        }
    };
    // Cutting a convex polygon with a plane adds at most one corner, so 3 + 5 = 8 fit. The two
    // arrays trade roles after each plane.
    Corner bufferA[9];
    Corner bufferB[9];
    Corner* in = bufferA;
    Corner* out = bufferB;
    int count = 3;
    in[0] = {glm::dvec4(a.clip), a.color};
    in[1] = {glm::dvec4(b.clip), b.color};
    in[2] = {glm::dvec4(c.clip), c.color};
    for (int plane = 0; plane < 5; ++plane) {
        int produced = 0;
        for (int i = 0; i < count; ++i) {
            const Corner& p = in[i];
            const Corner& q = in[(i + 1) % count];
            const double dp = distanceTo(p.clip, plane);
            const double dq = distanceTo(q.clip, plane);
            // For the edge from p to q, p is kept if inside, and a crossing is added when the ends
            // lie on different sides. A triangle with one corner outside so becomes four-sided.
            if (dp >= 0 && produced < 9)
                out[produced++] = p;
            if ((dp >= 0) != (dq >= 0) && produced < 9) {
                // The two distances lie on different sides, so the divisor cannot be zero: dp = 3
                // and dq = −1 give t = 0.75.
                const double t = dp / (dp - dq);
                Corner corner{p.clip + (q.clip - p.clip) * t, p.color + (q.color - p.color) * float(t)};
                snap(corner.clip, plane);
                out[produced++] = corner;
            }
        }
        std::swap(in, out);
        count = produced;
        if (count < 3)
            return;
    }
    for (int i = 0; i < count; ++i) {
        // A polygon that touches the eye can still have a corner with w = 0; it is dropped whole,
        // as toScreen divides by w.
        if (!(in[i].clip.w > 0) || !std::isfinite(in[i].clip.x) || !std::isfinite(in[i].clip.y) || !std::isfinite(in[i].clip.z))
            return;
    }
    const auto screen = [this](const Corner& corner) { return toScreen(glm::vec4(corner.clip), corner.color); };
    // The polygon is convex, so a fan from corner 0 fills it: five corners give 0-1-2, 0-2-3 and
    // 0-3-4.
    for (int i = 1; i + 1 < count; ++i)
        rasterize(screen(in[0]), screen(in[i]), screen(in[i + 1]));
}

// Divides by w and moves to pixels with y down, both as doubles and in fixed point. The caller
// must make sure that w is not zero.
SceneRenderer::ScreenVertex SceneRenderer::toScreen(const glm::vec4& clip, const glm::vec3& color) const
{
    const double width = m_width;
    const double height = m_height;
    // The guard band already holds x between −1.5 and 2.5 widths, so the clamp is a last bound
    // that keeps the integer products of the edge functions small.
    const double limit = guardBand * 2 * std::max(width, height);
    ScreenVertex s;
    const double invW = 1.0 / double(clip.w);
    s.x = std::clamp((double(clip.x) * invW * 0.5 + 0.5) * width, -limit, limit);
    s.y = std::clamp((0.5 - double(clip.y) * invW * 0.5) * height, -limit, limit);
    // After the division by w depth is linear across the screen, so it can be stepped as a plane;
    // colour is not, and needs invW for that.
    s.z = float(double(clip.z) * invW * 0.5 + 0.5);
    s.invW = float(invW);
    s.color = color;
    s.fx = roundToInt(s.x * double(subPixel));
    s.fy = roundToInt(s.y * double(subPixel));
    return s;
}

// The way in for clipped triangles, whose corners already carry their colours; the callback merely
// hands them out.
void SceneRenderer::rasterize(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c)
{
    const ScreenVertex* given[3] = {&a, &b, &c};
    const auto colour = [&given](int k) -> const glm::vec3& { return given[k]->color; };
    if (m_samples == 4)
        rasterizeWith<4>(a, b, c, colour);
    else
        rasterizeWith<1>(a, b, c, colour);
}

// Fills one triangle: exact integer edge functions decide which samples are covered, and
// floating-point planes give depth and colour. colourOf takes 0, 1 or 2 for a, b or c as passed
// in. It may light a corner, so it is called at most once for each, and not at all if no sample is
// covered.
template <int Samples, class Colour>
void SceneRenderer::rasterizeWith(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                                  const Colour& colourOf)
{
    if (!std::isfinite(a.z) || !std::isfinite(b.z) || !std::isfinite(c.z))
        return;
    const ScreenVertex* v[3] = {&a, &b, &c};
    // Which of a, b and c each corner is, for its colour.
    int corner[3] = {0, 1, 2};
    // Positive orientation in y-down pixel space, for the edge functions below.
    std::int64_t area = (v[1]->fx - v[0]->fx) * (v[2]->fy - v[0]->fy) - (v[1]->fy - v[0]->fy) * (v[2]->fx - v[0]->fx);
    if (area == 0)
        return;
    // Front and back faces arrive with opposite turns. Swapping two corners makes the area
    // positive for both, and corner is swapped along so that the colours stay with their vertices.
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(corner[1], corner[2]);
        area = -area;
    }

    // Edge i runs from vertex i to vertex i+1; E(p) = A·x + B·y + C ≥ 0 inside; on the edge
    // itself a sample counts for one of two triangles sharing it, never both.
    std::int64_t edgeA[3], edgeB[3], edgeC[3];
    for (int i = 0; i < 3; ++i) {
        const ScreenVertex& p = *v[i];
        const ScreenVertex& q = *v[(i + 1) % 3];
        edgeA[i] = p.fy - q.fy;
        edgeB[i] = q.fx - p.fx;
        edgeC[i] = -edgeA[i] * p.fx - edgeB[i] * p.fy;
        const std::int64_t dx = q.fx - p.fx;
        const std::int64_t dy = q.fy - p.fy;
        // Neighbours run along a shared edge in opposite directions, so just one of them passes
        // this test. The other takes 1 off its integer C, and a sample exactly on the edge goes
        // from 0 to −1 there, outside.
        const bool includeEdge = dy < 0 || (dy == 0 && dx > 0);
        if (!includeEdge)
            edgeC[i] -= 1;
    }

    const std::int64_t minX = std::min({v[0]->fx, v[1]->fx, v[2]->fx});
    const std::int64_t maxX = std::max({v[0]->fx, v[1]->fx, v[2]->fx});
    const std::int64_t minY = std::min({v[0]->fy, v[1]->fy, v[2]->fy});
    const std::int64_t maxY = std::max({v[0]->fy, v[1]->fy, v[2]->fy});
    // The shift rounds down, so 700 is in pixel 2 and −1 in pixel −1, which the max then moves to
    // 0. The box is cut to the picture, which keeps the loops within the buffers.
    const int x0 = int(std::max<std::int64_t>(0, minX >> subPixelBits));
    const int x1 = int(std::min<std::int64_t>(m_width - 1, maxX >> subPixelBits));
    const int y0 = int(std::max<std::int64_t>(0, minY >> subPixelBits));
    const int y1 = int(std::min<std::int64_t>(m_height - 1, maxY >> subPixelBits));
    if (x0 > x1 || y0 > y1)
        return;
    ++m_statistics.trianglesDrawn;

    const auto& offsets = SampleGrid<Samples>::offsets;
    std::int64_t sampleBias[3][Samples];
    // What going from a pixel's corner to a sample adds to each edge value, worked out once so
    // that the pixel loop just adds.
    for (int s = 0; s < Samples; ++s) {
        for (int e = 0; e < 3; ++e)
            sampleBias[e][s] = edgeA[e] * offsets[s][0] + edgeB[e] * offsets[s][1];
    }
    // A pixel whose edge value stays negative with the largest of its samples' biases has no
    // sample on that edge's inside: one test rules out most of a small triangle's box.
    std::int64_t reach[3];
    for (int e = 0; e < 3; ++e)
        reach[e] = *std::max_element(sampleBias[e], sampleBias[e] + Samples);
    // Depth and colour planes, set up when the first sample is covered: most tiny
    // triangles cover none.
    bool planesReady = false;
    double weightX[3], weightY[3], weightC[3];
    double depthX = 0, depthY = 0, depthC = 0;
    float sampleDepthOffset[Samples] = {};
    glm::vec3 colours[3];
    auto preparePlanes = [&] {
        planesReady = true;
        for (int k = 0; k < 3; ++k)
            colours[k] = colourOf(corner[k]);
        // Barycentric weights as planes over pixel coordinates: weight of vertex k comes
        // from the edge opposite it (edge k+1), without the tie-break bias.
        const double invArea = double(subPixel * subPixel) / double(area);
        for (int k = 0; k < 3; ++k) {
            const int e = (k + 1) % 3;
            // Brings the fixed-point edge factors to whole pixels and scales them so that the
            // three weights add up to 1 at any point.
            weightX[k] = double(edgeA[e]) / double(subPixel) * invArea;
            weightY[k] = double(edgeB[e]) / double(subPixel) * invArea;
            weightC[k] = double(-edgeA[e] * v[e]->fx - edgeB[e] * v[e]->fy) / double(subPixel * subPixel) * invArea;
        }
        depthX = weightX[0] * v[0]->z + weightX[1] * v[1]->z + weightX[2] * v[2]->z;
        depthY = weightY[0] * v[0]->z + weightY[1] * v[1]->z + weightY[2] * v[2]->z;
        depthC = weightC[0] * v[0]->z + weightC[1] * v[1]->z + weightC[2] * v[2]->z;
        for (int s = 0; s < Samples; ++s)
            sampleDepthOffset[s] = float(depthX * offsets[s][0] / double(subPixel) + depthY * offsets[s][1] / double(subPixel));
    };

    const SrgbTables& srgb = *m_srgb;
    float* const depth = m_depth.data();
    std::uint32_t* const colors = m_colors.data();
    std::uint8_t* const pixels = m_image.data();
    // The edge values move by A for each pixel to the right and by B for each row down.
    const std::int64_t stepX[3] = {edgeA[0] * subPixel, edgeA[1] * subPixel, edgeA[2] * subPixel};
    const std::int64_t stepY[3] = {edgeB[0] * subPixel, edgeB[1] * subPixel, edgeB[2] * subPixel};
    const std::int64_t left = std::int64_t(x0) << subPixelBits;
    const std::int64_t top = std::int64_t(y0) << subPixelBits;
    // Edge values at the top left of the box. From here they are only stepped, and being integers
    // they gather no rounding error across the picture.
    std::int64_t row0 = edgeA[0] * left + edgeB[0] * top + edgeC[0];
    std::int64_t row1 = edgeA[1] * left + edgeB[1] * top + edgeC[1];
    std::int64_t row2 = edgeA[2] * left + edgeB[2] * top + edgeC[2];
    std::size_t rowBase = std::size_t(y0) * std::size_t(m_width);
    std::size_t coveredSamples = 0;
    for (int py = y0; py <= y1;
         ++py, row0 += stepY[0], row1 += stepY[1], row2 += stepY[2], rowBase += std::size_t(m_width)) {
        std::int64_t e0 = row0;
        std::int64_t e1 = row1;
        std::int64_t e2 = row2;
        for (int px = x0; px <= x1; ++px, e0 += stepX[0], e1 += stepX[1], e2 += stepX[2]) {
            // The OR is negative as soon as one value is, because the sign bits merge: one
            // comparison instead of three.
            if (((e0 + reach[0]) | (e1 + reach[1]) | (e2 + reach[2])) < 0)
                continue;
            // A sample is inside when no edge value is negative: the sign of their OR.
            unsigned covered = 0;
            for (int s = 0; s < Samples; ++s)
                covered |= unsigned(((e0 + sampleBias[0][s]) | (e1 + sampleBias[1][s]) | (e2 + sampleBias[2][s])) >= 0) << s;
            if (!covered)
                continue;
            // Counted before the depth test, so samples hidden behind nearer surfaces are
            // included.
            coveredSamples += bitCount[covered];
            const std::size_t base = (rowBase + std::size_t(px)) * std::size_t(Samples);
            if (!planesReady)
                preparePlanes();
            const float pixelDepth = float(depthX * px + depthY * py + depthC);
            unsigned passed = 0;
            for (int s = 0; s < Samples; ++s) {
                if (!(covered & (1u << s)))
                    continue;
                const float z = pixelDepth + sampleDepthOffset[s];
                // Strictly nearer wins: of two surfaces at the same depth, the one drawn first
                // stays.
                if (z < depth[base + std::size_t(s)]) {
                    passed |= 1u << s;
                    depth[base + std::size_t(s)] = z;
                }
            }
            if (!passed)
                continue;
            // One shade per pixel: at its centre, weights kept inside the triangle.
            const double cx = px + 0.5;
            const double cy = py + 0.5;
            float w[3];
            float sum = 0;
            // On the triangle's border the centre can lie outside although a sample is inside.
            // Weights 0.5, 0.6 and −0.1 at equal w become about 0.45, 0.55 and 0 after the
            // division by sum. The factor invW makes the blend correct in perspective.
            for (int k = 0; k < 3; ++k) {
                const float weight = float(weightX[k] * cx + weightY[k] * cy + weightC[k]);
                w[k] = std::max(weight, 0.0f) * v[k]->invW;
                sum += w[k];
            }
            glm::vec3 color = sum > 0 ? (colours[0] * w[0] + colours[1] * w[1] + colours[2] * w[2]) / sum : colours[0];
            // Alpha 255 keeps the word from being 0 even for black, so resolve can tell it from an
            // untouched sample.
            const std::uint32_t packed
                = pack(linearToSrgb8(srgb, color.r), linearToSrgb8(srgb, color.g), linearToSrgb8(srgb, color.b), 255);
            // With one sample base is the pixel's number, and the colour goes straight over the
            // background in the image. With four, just the samples that passed the depth test take
            // it.
            if constexpr (Samples == 1) {
                std::memcpy(pixels + base * 4, &packed, 4);
            } else {
                for (int s = 0; s < Samples; ++s) {
                    if (passed & (1u << s))
                        colors[base + std::size_t(s)] = packed;
                }
            }
        }
    }
    m_statistics.samplesCovered += coveredSamples;
}

// Makes one pixel of four samples. With a single sample the image is already complete, and
// m_colors is empty.
void SceneRenderer::resolve()
{
    if (m_samples == 1)
        return;
    constexpr int Samples = 4;
    std::uint8_t* out = m_image.data();
    const std::size_t pixels = std::size_t(m_width) * std::size_t(m_height);
    const SrgbTables& srgb = srgbTables();
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint32_t* sample = &m_colors[i * std::size_t(Samples)];
        std::uint32_t result;
        int covered = 0;
        bool same = true;
        for (int s = 0; s < Samples; ++s) {
            covered += sample[s] != 0;
            same = same && sample[s] == sample[0];
        }
        // Pixels wholly outside or inside one colour are copied; averaging is left for edges and
        // places where surfaces meet.
        if (covered == 0) {
            result = m_backgroundBytes[i];
        } else if (covered == Samples && same) {
            result = sample[0];
        } else {
            glm::vec3 sum(0);
            float alpha = 0;
            for (int s = 0; s < Samples; ++s) {
                if (sample[s] != 0) {
                    // A drawn sample counts with alpha 1, an empty one with the background, which
                    // is already premultiplied, so the four can simply be added.
                    sum += glm::vec3(srgb8ToLinear(srgb, std::uint8_t(sample[s])),
                                     srgb8ToLinear(srgb, std::uint8_t(sample[s] >> 8)),
                                     srgb8ToLinear(srgb, std::uint8_t(sample[s] >> 16)));
                    alpha += 1;
                } else {
                    sum += glm::vec3(m_backgroundLinear[i]);
                    alpha += m_backgroundLinear[i].a;
                }
            }
            alpha /= float(Samples);
            if (alpha <= 0) {
                result = 0;
            } else {
                // Average in linear light, then encode and premultiply.
                const glm::vec3 straight = sum / (alpha * float(Samples));
                // Two white samples over a transparent background give sum 2 and alpha 0.5, so
                // straight is 2 / (0.5·4) = 1. Encoded as 255 and multiplied by alpha it is stored
                // as 128, the same as the alpha byte.
                const auto channel = [alpha, &srgb](float linear) {
                    return std::uint8_t(std::lround(float(linearToSrgb8(srgb, linear)) * alpha));
                };
                result = pack(channel(straight.r), channel(straight.g), channel(straight.b),
                              std::uint8_t(std::lround(alpha * 255.0f)));
            }
        }
        std::memcpy(out + i * 4, &result, 4);
    }
}

} // namespace platform
