/*
 * Sculpts the coach figure from implicit fields and simple primitives and assembles it into a tree
 * of nodes. The head field is the reference for the face: hair, eyes, brows and mouth are placed
 * by sampling its surface, so they follow when the skull changes. Parts are made in model space,
 * and HeadModel::build subtracts the position of the node they hang from, which lets a joint turn
 * them about its own pivot.
 */
#include "tools/headgen/HeadModel.h"

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Primitives.h"
#include "tools/headgen/ImplicitShape.h"

namespace nulva::headgen {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Positions in the material list that HeadModel::build fills. Parts store only the number, so both
// orders must change together.
enum MaterialIndex {
    skin,
    hair,
    shirt,
    eye,
    brow,
    lip,
};

// Joint pivots in model space.
const glm::vec3 neckBase(0, 42, -0.5f);
const glm::vec3 neckMiddle(0, 45.5f, 0);
const glm::vec3 headPivot(0, 49, 0.5f);
const glm::vec3 shoulderPivot(15, 41, -1);

// Rotates about the origin first and offsets afterwards. Normals take the rotation alone, which is
// enough because nothing is scaled, and are normalised again to remove rounding.
platform::Mesh transformed(const platform::Mesh& mesh, const glm::quat& rotation, const glm::vec3& offset)
{
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    positions.reserve(mesh.positions().size());
    for (const auto& p : mesh.positions())
        positions.push_back(rotation * p + offset);
    for (const auto& n : mesh.normals())
        normals.push_back(glm::normalize(rotation * n));
    return platform::Mesh(std::move(positions), std::move(normals), mesh.indices());
}

platform::Mesh mirroredX(const platform::Mesh& mesh)
{
    std::vector<glm::vec3> positions = mesh.positions();
    std::vector<glm::vec3> normals = mesh.normals();
    std::vector<std::uint32_t> indices = mesh.indices();
    for (auto& p : positions)
        p.x = -p.x;
    for (auto& n : normals)
        n.x = -n.x;
    // A mirror turns the winding over; turn it back.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
        std::swap(indices[t + 1], indices[t + 2]);
    return platform::Mesh(std::move(positions), std::move(normals), std::move(indices));
}

// A capsule whose cap centres are a and b.
platform::Mesh capsuleBetween(const glm::vec3& a, const glm::vec3& b, float radius, int radial, int cap)
{
    // a and b must differ, because the direction is divided by their distance.
    const glm::vec3 axis = b - a;
    const float length = glm::length(axis);
    // The primitive is given its full height, caps included. The lower neck piece has pivots about
    // 3.54 apart and a radius of 4.7, so its height is about 12.94.
    const platform::Mesh mesh = platform::primitives::capsule(radius, length + 2 * radius, radial, cap);
    const glm::vec3 direction = axis / length;
    const glm::vec3 across = glm::cross(glm::vec3(0, 1, 0), direction);
    const float sine = glm::length(across);
    // The cross product with +Y has the sine of the angle as its length, and direction.y is the
    // cosine. When the axis is parallel to Y there is no cross product to normalise, so the turn
    // is none at all or half a turn about X.
    const glm::quat turn = sine > 1e-6f ? glm::angleAxis(std::atan2(sine, direction.y), across / sine)
        : direction.y > 0                ? glm::quat(1, 0, 0, 0)
                                         : glm::angleAxis(pi, glm::vec3(1, 0, 0));
    return transformed(mesh, turn, 0.5f * (a + b));
}

platform::Mesh ellipsoidMesh(const glm::vec3& center, const glm::vec3& radii, const glm::quat& rotation, int rings,
                             int segments)
{
    // Exponents of 1 make the superellipsoid a plain ellipsoid. It is turned about its own centre
    // before it is moved into place.
    const platform::Mesh unit = platform::primitives::superellipsoid(radii, 1, 1, rings, segments);
    return transformed(unit, rotation, center);
}

// The skull and face as one field: a cranium with the jaw, chin, cheeks, brow and nose
// blended into it.
float headField(const glm::vec3& p)
{
    // Each smoothUnion blends the next shape into the result so far, and its last argument is the
    // width of the blend: 3.2 melts the jaw into the cranium, while 0.6 keeps the tip of the nose
    // distinct.
    float d = superellipsoid(p, {0, 57.7f, -0.7f}, {6.55f, 8.3f, 8.8f}, 0.92f, 0.95f);
    d = smoothUnion(d, ellipsoid(p, {0, 52.4f, 2.6f}, {5.2f, 5.8f, 6.1f}), 3.2f);
    d = smoothUnion(d, ellipsoid(p, {0, 47.9f, 5.7f}, {2.1f, 1.8f, 2.1f}), 2.0f);
    for (const float side : {-1.0f, 1.0f})
        d = smoothUnion(d, ellipsoid(p, {side * 3.0f, 53.4f, 5.2f}, {2.3f, 2.0f, 2.4f}), 1.2f);
    d = smoothUnion(d, ellipsoid(p, {0, 59.4f, 5.4f}, {4.7f, 1.5f, 2.5f}), 2.0f);
    d = smoothUnion(d, ellipsoid(p, {0, 54.7f, 8.45f}, {0.78f, 1.6f, 1.25f}), 0.8f);
    d = smoothUnion(d, ellipsoid(p, {0, 53.7f, 9.25f}, {0.78f, 0.72f, 0.72f}), 0.6f);
    return d;
}

// Skin and hair share this centre and grid, so each vertex of one lies on the same ray as a vertex
// of the other.
const glm::vec3 headCenter(0, 55.5f, 0.5f);
constexpr int headRings = 38;
constexpr int headSegments = 54;

glm::vec3 faceSurface(float x, float y)
{
    // Walks back from z = 20, so the first hit is the front of the face. A line that misses the
    // head ends at z = -5, so x and y must stay over the face.
    return castRay(headField, {x, y, 20}, {0, 0, -1}, 25);
}

// A tube along the smile that thins to points at the corners.
platform::Mesh smile()
{
    constexpr int rings = 20;
    constexpr float halfWidth = 1.7f;
    constexpr float thickness = 0.22f;
    // Maps s from 0 to 1 across the mouth. The corners sit at y = 51.02, which is 0.42 above the
    // middle, and the line is sunk 0.08 into the skin so that the tube does not float.
    auto curve = [](float s) {
        const float x = (2 * s - 1) * halfWidth;
        const float y = 50.6f + 0.42f * (x / halfWidth) * (x / halfWidth);
        glm::vec3 p = faceSurface(x, y);
        p.z -= 0.08f;
        return p;
    };
    return platform::primitives::latLongSurface(rings, 8, [&](int ring, float angle) {
        const float s = float(ring) / float(rings);
        const glm::vec3 center = curve(s);
        const float u = 2 * s - 1;
        // In the middle u is 0 and the radius is the full 0.22; at both ends it is 0, which closes
        // the tube. The max keeps rounding from passing a negative base to pow.
        const float radius = thickness * std::pow(std::max(1 - u * u, 0.0f), 0.4f);
        // The difference spans both neighbours of s; at the ends the clamps make it one-sided.
        const glm::vec3 tangent = glm::normalize(curve(std::min(s + 0.01f, 1.0f)) - curve(std::max(s - 0.01f, 0.0f)));
        // For a tangent along +X, side is -Y and out is +Z, so the factor 1.25 makes the lips
        // taller than they are deep.
        const glm::vec3 side = glm::normalize(glm::cross(tangent, glm::vec3(0, 0, 1)));
        const glm::vec3 out = glm::cross(side, tangent);
        return center + radius * (std::cos(angle) * side * 1.25f + std::sin(angle) * out);
    });
}

// Hair: the head's own surface pushed out above the hairline and sunk below it.
platform::Mesh hairCap()
{
    const auto thickness = [](const glm::vec3& direction, float radius) {
        const glm::vec3 p = headCenter + direction * radius;
        // Higher over the forehead, lower at the nape, with sideburns in front of the ears.
        const float slope = p.z > 0 ? 0.36f : 0.62f;
        const float temples = 0.9f * std::fabs(p.x) / 6.5f * (p.z > 0 ? 1.0f : 0.0f);
        const float sideburn = 2.6f * std::exp(-((p.z - 1.0f) / 1.4f) * ((p.z - 1.0f) / 1.4f))
            * smoothstep(4.5f, 6.0f, std::fabs(p.x));
        // The height above the hairline. In the middle of the forehead at z = 8 it is zero at y =
        // 62.28; at the nape at z = -8 the steeper slope brings that down to 54.44. Positive
        // temples and sideburn terms lower the hairline further.
        const float line = p.y - slope * p.z - 59.4f + temples + sideburn;
        const float amount = smoothstep(-1.0f, 1.0f, line);
        const float volume = 0.65f + 0.55f * smoothstep(59, 66, p.y) + 0.25f * smoothstep(0, 6, p.z);
        // Goes from 1 below the skin to volume above it. On the hairline itself amount is 0.5, so
        // a volume of 0.65 gives -0.175: the hair comes out of the skin slightly higher up.
        return -1.0f + (volume + 1.0f) * amount;
    };
    // On the head's own grid, so the hairline is cut cleanly along its triangles.
    return radialSurface(headCenter, 16, headRings, headSegments, headField, thickness);
}

platform::Mesh torso()
{
    const auto field = [](const glm::vec3& p) {
        float d = superellipsoid(p, {0, 24.5f, -1.3f}, {14.6f, 17.5f, 7.8f}, 0.6f, 0.9f);
        // Trapezius: a soft rise from the shoulders to the neck.
        d = smoothUnion(d, ellipsoid(p, {0, 39.8f, -1.8f}, {8.0f, 3.4f, 4.8f}), 2.5f);
        return d;
    };
    return radialSurface({0, 26, -1.2f}, 24, 20, 36, field);
}

// Models only the +X side; build mirrors the mesh for the other one.
platform::Mesh arm()
{
    const auto field = [](const glm::vec3& p) {
        float d = ellipsoid(p, {14.0f, 38.3f, -1.1f}, {4.2f, 3.6f, 4.3f});
        d = smoothUnion(d, segment(p, {14.6f, 37.0f, -1.1f}, {15.3f, 22.5f, -0.9f}, 3.4f), 2.5f);
        return d;
    };
    return radialSurface({14.8f, 31.0f, -1.0f}, 16, 18, 22, field);
}

platform::Mesh shifted(const platform::Mesh& mesh, const glm::vec3& offset)
{
    // glm::quat takes w first, so this is the identity rotation.
    return transformed(mesh, glm::quat(1, 0, 0, 0), offset);
}

} // namespace

HeadModel HeadModel::build()
{
    HeadModel model;
    model.materials = {
        {"skin", platform::Color::fromSrgb8(238, 192, 163), 0.62f},
        {"hair", platform::Color::fromSrgb8(92, 63, 48), 0.7f},
        {"shirt", platform::Color::fromSrgb8(84, 139, 170), 0.7f},
        {"eye", platform::Color::fromSrgb8(46, 40, 38), 0.5f},
        {"brow", platform::Color::fromSrgb8(84, 58, 45), 0.7f},
        {"lip", platform::Color::fromSrgb8(191, 108, 98), 0.55f},
    };

    auto addNode = [&model](std::string name, int parent, glm::vec3 translation) {
        model.nodes.push_back({std::move(name), parent, translation, {}});
        return int(model.nodes.size() - 1);
    };
    // Parts are authored in model space and moved into their node's space here.
    auto addPart = [&model](int node, std::string name, const platform::Mesh& mesh, int material) {
        // The sum of the translations up to the root. For n10 it is (0, 42, -0.5) + (0, 3.5, 0.5)
        // = (0, 45.5, 0), its pivot in model space.
        const glm::vec3 origin = model.worldPosition(node);
        const int child = int(model.nodes.size());
        // A part gets a child node of its own with no translation, so it shares the joint's
        // origin. The name is copied here and moved only on the next line.
        model.nodes.push_back({name, node, glm::vec3(0), {}});
        model.nodes[std::size_t(child)].parts.push_back({std::move(name), shifted(mesh, -origin), material});
    };

    const int figure = addNode("figure", -1, glm::vec3(0));
    addPart(figure, "torso", torso(), shirt);

    // Translations are relative to the parent, hence the differences between neighbouring pivots.
    const int n9 = addNode("n9", figure, neckBase);
    const int n10 = addNode("n10", n9, neckMiddle - neckBase);
    const int n11 = addNode("n11", n10, headPivot - neckMiddle);
    // Each neck piece runs from its own pivot to the next one: the round ends sit on the
    // pivots, so no turn of a joint opens a gap.
    addPart(n9, "neckLower", capsuleBetween(neckBase, neckMiddle, 4.7f, 28, 5), skin);
    addPart(n10, "neckMiddle", capsuleBetween(neckMiddle, headPivot, 4.5f, 28, 5), skin);
    addPart(n11, "neckUpper", capsuleBetween(headPivot, {0, 52.8f, -0.8f}, 4.3f, 28, 5), skin);

    addPart(n11, "head", radialSurface(headCenter, 16, headRings, headSegments, headField), skin);
    addPart(n11, "hair", hairCap(), hair);
    for (const float side : {1.0f, -1.0f}) {
        // The figure faces +Z with +Y up, so its own left is +X.
        const char* suffix = side > 0 ? "L" : "R";
        const glm::quat earTurn = glm::angleAxis(-0.22f, glm::vec3(1, 0, 0)) * glm::angleAxis(side * 0.18f, glm::vec3(0, 1, 0));
        addPart(n11, std::string("ear") + suffix,
                ellipsoidMesh({side * 6.35f, 56.0f, -2.75f}, {1.05f, 2.75f, 1.6f}, earTurn, 10, 14), skin);

        // The eye is 0.5 deep from its centre and the centre lies 0.28 behind the skin, so roughly
        // 0.22 of it shows. The turn below follows the curve of the face.
        const glm::vec3 eyeAt = faceSurface(side * 2.5f, 57.1f) - glm::vec3(0, 0, 0.28f);
        const glm::quat eyeTurn = glm::angleAxis(side * 0.2f, glm::vec3(0, 1, 0));
        addPart(n11, std::string("eye") + suffix, ellipsoidMesh(eyeAt, {0.78f, 1.02f, 0.5f}, eyeTurn, 10, 12), eye);

        const glm::vec3 browAt = faceSurface(side * 2.6f, 59.55f) - glm::vec3(0, 0, 0.12f);
        const glm::quat browTurn
            = glm::angleAxis(side * 0.28f, glm::vec3(0, 1, 0)) * glm::angleAxis(-side * 0.1f, glm::vec3(0, 0, 1));
        addPart(n11, std::string("brow") + suffix, ellipsoidMesh(browAt, {1.35f, 0.27f, 0.42f}, browTurn, 6, 12), brow);
    }
    addPart(n11, "mouth", smile(), lip);

    const platform::Mesh armMesh = arm();
    const int n13 = addNode("n13", figure, shoulderPivot);
    addPart(n13, "shoulderL", armMesh, shirt);
    // The pivot is mirrored like the mesh, so the right shoulder turns about the matching point.
    const int n16 = addNode("n16", figure, glm::vec3(-shoulderPivot.x, shoulderPivot.y, shoulderPivot.z));
    addPart(n16, "shoulderR", mirroredX(armMesh), shirt);
    return model;
}

std::size_t HeadModel::triangleCount() const
{
    std::size_t count = 0;
    for (const auto& node : nodes) {
        for (const auto& part : node.parts)
            count += part.mesh.triangleCount();
    }
    return count;
}

// Adding translations up to the root is enough because nodes carry no rotation or scale. A
// negative node gives the origin.
glm::vec3 HeadModel::worldPosition(int node) const
{
    glm::vec3 position(0);
    for (int at = node; at >= 0; at = nodes[std::size_t(at)].parent)
        position += nodes[std::size_t(at)].translation;
    return position;
}

} // namespace nulva::headgen
