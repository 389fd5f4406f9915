/*
 * Checks the generated head model for what the rest of the program relies on: node hierarchy,
 * positions, proportions, mesh quality and repeatable output. The file is read once for the whole
 * suite, as raw bytes and as a loaded node tree, and the tests share both without changing them.
 * Geometric checks flatten a node's subtree into model-space triangles with a bounding box, then
 * measure that.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/GltfLoader.h"
#include "platform/scene/Node.h"
#include "tools/headgen/GlbWriter.h"
#include "tools/headgen/HeadModel.h"

namespace nulva {
namespace {

// The model as the program sees it: the generated file through the real loader.
class HeadModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const auto path = test::buildResources() / "Rarur.glb";
        std::ifstream in(path, std::ios::binary);
        // Binary mode and a plain copy keep the bytes exact for the comparison with a fresh build.
        bytes = new std::string(std::istreambuf_iterator<char>(in), {});
        auto result = platform::GltfLoader::loadFile(path);
        ASSERT_TRUE(result) << result.error;
        root = new std::shared_ptr<platform::Node>(result.root);
    }
    static void TearDownTestSuite()
    {
        delete root;
        delete bytes;
    }

    static std::shared_ptr<platform::Node> find(const char* name) { return (*root)->childNode(name, true); }

    struct Surface {
        std::vector<glm::vec3> triangles; // three corners each, model space
        // The box starts inside out, so the first point replaces both corners. lowest() is needed
        // for high because min() of a float is the smallest positive normal value, not the most
        // negative one.
        glm::vec3 low{std::numeric_limits<float>::max()};
        glm::vec3 high{std::numeric_limits<float>::lowest()};
    };

    // Every triangle below node, in model space.
    static Surface surface(const platform::Node& node)
    {
        Surface out;
        collect(node, out);
        return out;
    }

    // Walks the indices rather than the vertices, so a shared vertex is stored once per use and
    // three consecutive entries form a triangle. The world transform brings in the placement of
    // the parent nodes, which makes parts of different nodes comparable.
    static void collect(const platform::Node& node, Surface& out)
    {
        if (const auto& geometry = node.geometry()) {
            const glm::mat4 world = node.worldTransform();
            for (const auto& element : geometry->elements()) {
                for (const auto index : element.mesh->indices()) {
                    const glm::vec3 p = glm::vec3(world * glm::vec4(element.mesh->positions()[index], 1));
                    out.triangles.push_back(p);
                    out.low = glm::min(out.low, p);
                    out.high = glm::max(out.high, p);
                }
            }
        }
        for (const auto& child : node.children())
            collect(*child, out);
    }

    static inline std::string* bytes = nullptr;
    static inline std::shared_ptr<platform::Node>* root = nullptr;
};

// Returns the distance from p to the triangle, edges and inside included. The dot products tell
// which region p lies over: the corners and edges are tried first, and what is left lies over the
// face. The order matters, since a later test takes for granted that the earlier ones failed.
float distanceToTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c)
{
    // Nearest point on a triangle (Ericson, Real-Time Collision Detection, 5.1.5).
    const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return glm::length(p - a);
    const glm::vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return glm::length(p - b);
    const float vc = d1 * d4 - d3 * d2;
    // Nearest to edge ab. With a = (0,0,0), b = (1,0,0), c = (0,1,0) and p = (0.5,-1,0), d1 is 0.5
    // and d3 is -0.5, so the nearest point lies 0.5 along the edge and the distance is 1.
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return glm::length(p - (a + ab * (d1 / (d1 - d3))));
    const glm::vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return glm::length(p - c);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return glm::length(p - (a + ac * (d2 / (d2 - d6))));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return glm::length(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    // Over the face, va, vb and vc are the weights of the corners. For the unit triangle at the
    // origin and p = (0.25,0.25,2) they are 0.5, 0.25 and 0.25, giving the point (0.25,0.25,0) and
    // the distance 2.
    const float denominator = 1 / (va + vb + vc);
    return glm::length(p - (a + ab * (vb * denominator) + ac * (vc * denominator)));
}

TEST_F(HeadModelTest, TheNeckIsAChainAndTheArmsStandBesideIt)
{
    const auto n9 = find("n9"), n10 = find("n10"), n11 = find("n11"), n13 = find("n13"), n16 = find("n16");
    ASSERT_TRUE(n9 && n10 && n11 && n13 && n16);
    EXPECT_EQ(n10->parent(), n9.get());
    EXPECT_EQ(n11->parent(), n10.get());
    // Were the arms below the neck, bending it would swing them along.
    EXPECT_FALSE(n9->isAncestorOf(*n13));
    EXPECT_FALSE(n9->isAncestorOf(*n16));
    EXPECT_NEAR(n9->worldPosition().y, 42, 1);
    EXPECT_NEAR(n11->worldPosition().y, 49, 1);
    EXPECT_NEAR(n13->worldPosition().x, 15, 1);
    EXPECT_NEAR(n16->worldPosition().x, -15, 1);
}

TEST_F(HeadModelTest, TheBudsSitInTheEars)
{
    const Surface head = surface(*find("n11"));
    for (const float side : {-1.0f, 1.0f}) {
        const glm::vec3 anchor(side * 6.2f, 56.3f, -1.2f);
        float nearest = std::numeric_limits<float>::max();
        // Writing the bound as t + 2 < size keeps an empty list from wrapping round, as size() - 2
        // would. With no triangles nearest stays at its maximum and the check fails.
        for (std::size_t t = 0; t + 2 < head.triangles.size(); t += 3)
            nearest = std::min(nearest, distanceToTriangle(anchor, head.triangles[t], head.triangles[t + 1], head.triangles[t + 2]));
        EXPECT_LT(nearest, 0.6f) << "side " << side;
    }
}

TEST_F(HeadModelTest, ProportionsFitTheFramings)
{
    const Surface head = surface(*find("n11"));
    EXPECT_NEAR(head.high.y, 66, 1.5) << "crown";
    const Surface face = surface(*find("head"));
    EXPECT_NEAR(face.low.y, 46, 1.5) << "chin";
    EXPECT_GT(face.high.z, 8) << "the face looks to +Z";
    const Surface arm = surface(*find("n13"));
    EXPECT_GE(arm.high.y, 38);
    EXPECT_LE(arm.high.y, 43.5) << "shoulder tops";
    const Surface whole = surface(**root);
    EXPECT_NEAR(whole.low.y, 8, 3) << "the torso runs below the figure framing";
    // The head stays round the head anchor.
    EXPECT_NEAR(0.5f * (head.low.x + head.high.x), 0, 0.2f);
}

TEST_F(HeadModelTest, PlainClosedSmoothSurfacesOfModestSize)
{
    std::size_t triangles = 0;
    // An explicit stack visits the tree. Children are pushed before the geometry check, so a node
    // that merely groups others still leads to its parts.
    std::vector<const platform::Node*> stack{root->get()};
    while (!stack.empty()) {
        const auto* node = stack.back();
        stack.pop_back();
        for (const auto& child : node->children())
            stack.push_back(child.get());
        if (!node->geometry())
            continue;
        for (const auto& element : node->geometry()->elements()) {
            triangles += element.mesh->triangleCount();
            EXPECT_TRUE(element.mesh->isClosed()) << node->name();
            // The volume is signed by the winding of the triangles, so a mesh turned inside out
            // gives a negative one.
            EXPECT_GT(element.mesh->volume(), 0) << node->name() << " faces outwards";
            for (const auto& n : element.mesh->normals())
                ASSERT_NEAR(glm::length(n), 1, 1e-3f) << node->name();
            const auto& material = *element.material;
            EXPECT_FALSE(material.diffuseIsTexture());
            EXPECT_EQ(material.metalness(), 0);
            EXPECT_GE(material.roughness(), 0.5f);
            EXPECT_LE(material.roughness(), 0.7f);
            EXPECT_EQ(material.diffuse().a, 1);
        }
    }
    EXPECT_GE(triangles, 5000u);
    EXPECT_LE(triangles, 15000u);
}

TEST_F(HeadModelTest, TheSameBytesEveryRun)
{
    // Compared with the file, a fresh build shows that the output does not vary between runs; a
    // second build does the same within one process.
    const std::string again = headgen::writeGlb(headgen::HeadModel::build());
    EXPECT_EQ(again, *bytes);
    EXPECT_EQ(again, headgen::writeGlb(headgen::HeadModel::build()));
}

} // namespace
} // namespace nulva
