/*
 * Reads a glTF binary file from disk or memory into a tree of nodes, or returns the reason it was
 * refused. loadBinary checks the container's framing and the JSON text, then runs tinygltf with
 * callbacks that deny it images and files, and hands the parsed model to Builder. Builder checks
 * the hierarchy, then makes materials, meshes and nodes in that order, since each stage looks up
 * earlier results by index. Bad input found there is thrown as a Failure, which loadBinary turns
 * into the returned reason.
 */
#include "platform/scene/GltfLoader.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/JsonDepth.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Material.h"
#include "platform/scene/Mesh.h"
#include "platform/scene/Node.h"

namespace platform {

namespace {

constexpr std::uint32_t magicGltf = 0x46546C67; // "glTF"
constexpr std::uint32_t chunkJson = 0x4E4F534A;
constexpr std::uint32_t chunkBin = 0x004E4942;
constexpr int maximumJsonDepth = 32;

// Thrown through Builder::fail and caught in loadBinary, so it does not leave the loader.
struct Failure {
    std::string reason;
};

// Puts the bytes together by shifting, so the value is read as little-endian on any machine and
// the address needs no alignment. The caller must have made sure that four bytes are there. Bytes
// 2, 0, 0, 0 give 2.
std::uint32_t readU32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

// The container's framing, checked before the parser sees it (it trusts chunk lengths too far).
std::string checkContainer(const std::uint8_t* data, std::size_t size)
{
    // 20 bytes are the file header (magic, version, length: 12 bytes) and the first chunk's header
    // (length, type: 8 bytes). The fixed-offset reads below depend on them being present.
    if (size < 20)
        return "file too short for glTF binary";
    if (readU32(data) != magicGltf)
        return "not a glTF binary file";
    if (readU32(data + 4) != 2)
        return "unsupported glTF version";
    // Held in 64 bits, so that adding chunk lengths below cannot wrap around even for a length
    // field of 0xFFFFFFFF.
    const std::uint64_t length = readU32(data + 8);
    if (length != size)
        return "glTF length field does not match the file size";
    const std::uint64_t jsonLength = readU32(data + 12);
    if (readU32(data + 16) != chunkJson || jsonLength == 0)
        return "first chunk is not JSON";
    const std::uint64_t jsonEnd = 20 + jsonLength;
    if (jsonEnd > length)
        return "JSON chunk runs past the end of the file";
    // The binary chunk is optional: with a JSON length of 100 in a file of 120 bytes, jsonEnd is
    // 120 and the file is complete.
    if (jsonEnd == length)
        return {};
    if (jsonEnd + 8 > length)
        return "truncated binary chunk header";
    const std::uint64_t binLength = readU32(data + jsonEnd);
    if (readU32(data + jsonEnd + 4) != chunkBin)
        return "second chunk is not binary data";
    if (binLength < 4 || binLength % 4 != 0)
        return "binary chunk has a bad length";
    if (jsonEnd + 8 + binLength > length)
        return "binary chunk runs past the end of the file";
    return {};
}

// What we refuse from the document before handing it to the parser.
std::string checkDocument(const char* text, std::size_t length)
{
    // A deep document is refused before it costs its tree.
    const platform::JsonParse parsed = platform::parseJsonDocument(std::string_view(text, length),
                                                                   {length, maximumJsonDepth});
    if (parsed.refusal == platform::JsonParse::Refusal::tooDeep)
        return "JSON nesting too deep";
    const nlohmann::json& json = parsed.value;
    if (!json.is_object())
        return "JSON chunk is not a valid glTF document";
    // Looks at top-level arrays such as nodes, meshes and accessors, before the parser builds
    // objects from them. An array of exactly maximumCount entries still passes.
    for (const auto& [key, value] : json.items()) {
        if (value.is_array() && value.size() > GltfLoader::maximumCount)
            return "too many " + key;
    }
    // A buffer without a uri takes its bytes from the file's own binary chunk. Data embedded in
    // the text as a data URI is refused here too.
    if (const auto it = json.find("buffers"); it != json.end() && it->is_array()) {
        for (const auto& buffer : *it) {
            if (buffer.is_object() && buffer.contains("uri"))
                return "external buffers are not read";
        }
    }
    if (const auto it = json.find("images"); it != json.end() && it->is_array() && !it->empty())
        return "images are not read";
    // Extensions that a file merely lists as used do not stop it; only required ones do.
    if (const auto it = json.find("extensionsRequired"); it != json.end() && it->is_array() && !it->empty())
        return "required extensions are not supported";
    return {};
}

bool refuseImage(tinygltf::Image*, const int, std::string* error, std::string*, int, int, const unsigned char*, int,
                 void*)
{
    // Appended rather than assigned, so that messages already collected in the string survive.
    if (error)
        *error += "images are not read";
    return false;
}

// This and the next three callbacks take the place of tinygltf's file access: no file exists,
// paths come back unchanged, and reads and writes fail.
bool refuseFileExists(const std::string&, void*)
{
    return false;
}

std::string keepPath(const std::string& path, void*)
{
    return path;
}

bool refuseRead(std::vector<unsigned char>*, std::string* error, const std::string&, void*)
{
    if (error)
        *error += "files are not read";
    return false;
}

bool refuseWrite(std::string* error, const std::string&, const std::vector<unsigned char>&, void*)
{
    if (error)
        *error += "files are not written";
    return false;
}

// True for an empty list, so callers test the length as well.
bool allFinite(const std::vector<double>& values)
{
    for (double value : values) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// Meant for a single build call, because materials and meshes are appended to its lists and a
// second call would add them again. Entries in m_materials, m_meshes and m_nodes have the same
// index as in the model's arrays. The model is held by reference and must outlive the builder.
class Builder {
public:
    explicit Builder(const tinygltf::Model& model)
        : m_model(model)
    {
    }

    std::shared_ptr<Node> build()
    {
        // Has to come first: linking the children below uses their indices unchecked, and
        // sceneRoots reads the m_parent list filled here.
        checkHierarchy();
        buildMaterials();
        buildMeshes();
        // All nodes are made before any is linked, because a glTF node may name children with a
        // higher index than its own.
        m_nodes.resize(m_model.nodes.size());
        for (std::size_t i = 0; i < m_model.nodes.size(); ++i)
            m_nodes[i] = makeNode(m_model.nodes[i]);
        for (std::size_t i = 0; i < m_model.nodes.size(); ++i) {
            for (int child : m_model.nodes[i].children)
                m_nodes[i]->addChild(m_nodes[std::size_t(child)]);
        }
        // A glTF scene can have several roots, so an extra node on top joins them. Nodes that
        // cannot be reached from the chosen roots are not part of the returned tree.
        auto root = Node::make();
        for (int index : sceneRoots())
            root->addChild(m_nodes[std::size_t(index)]);
        return root;
    }

private:
    [[noreturn]] static void fail(std::string reason) { throw Failure{std::move(reason)}; }

    void checkHierarchy()
    {
        const std::size_t count = m_model.nodes.size();
        m_parent.assign(count, -1);
        for (std::size_t i = 0; i < count; ++i) {
            for (int child : m_model.nodes[i].children) {
                if (child < 0 || std::size_t(child) >= count)
                    fail("node child index out of range");
                if (std::size_t(child) == i)
                    fail("node is its own child");
                // Also catches a child listed twice by the same node, since its parent is already
                // set the second time.
                if (m_parent[std::size_t(child)] != -1)
                    fail("node has two parents");
                m_parent[std::size_t(child)] = int(i);
            }
        }
        // With at most one parent each, following parents either ends at a root or loops.
        for (std::size_t i = 0; i < count; ++i) {
            // Counts the starting node too, so a lone root has depth 1 and a chain of exactly
            // maximumDepth nodes passes.
            int depth = 0;
            for (int node = int(i); node != -1; node = m_parent[std::size_t(node)]) {
                // A walk without a loop visits at most count nodes, so a depth above count proves
                // a cycle. In a model with more than maximumDepth nodes the walk stops before that
                // proof is possible, and a cycle is reported as too deep.
                if (++depth > GltfLoader::maximumDepth)
                    fail(depth > int(count) ? "node hierarchy has a cycle" : "node hierarchy too deep");
            }
        }
    }

    // Picks the nodes of the default scene, or of scene 0 when no default is named. A document
    // without scenes yields every node that has no parent.
    std::vector<int> sceneRoots() const
    {
        std::vector<int> roots;
        if (!m_model.scenes.empty()) {
            int scene = m_model.defaultScene;
            if (scene < 0)
                scene = 0;
            if (std::size_t(scene) >= m_model.scenes.size())
                fail("default scene index out of range");
            std::vector<bool> seen(m_model.nodes.size(), false);
            for (int index : m_model.scenes[std::size_t(scene)].nodes) {
                if (index < 0 || std::size_t(index) >= m_model.nodes.size())
                    fail("scene node index out of range");
                // A node that has a parent, or is listed twice, would otherwise be added to the
                // tree in two places.
                if (m_parent[std::size_t(index)] != -1 || seen[std::size_t(index)])
                    fail("scene root is not a root node");
                seen[std::size_t(index)] = true;
                roots.push_back(index);
            }
            return roots;
        }
        for (std::size_t i = 0; i < m_model.nodes.size(); ++i) {
            if (m_parent[i] == -1)
                roots.push_back(int(i));
        }
        return roots;
    }

    void buildMaterials()
    {
        for (const auto& source : m_model.materials) {
            const auto& pbr = source.pbrMetallicRoughness;
            // An empty factor leaves opaque white, which is also glTF's default.
            glm::vec4 base(1);
            if (!pbr.baseColorFactor.empty()) {
                if (pbr.baseColorFactor.size() != 4 || !allFinite(pbr.baseColorFactor))
                    fail("material base colour is not four finite numbers");
                base = glm::clamp(glm::vec4(float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                                            float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3])),
                                  0.0f, 1.0f);
            }
            if (!std::isfinite(pbr.metallicFactor) || !std::isfinite(pbr.roughnessFactor))
                fail("material factor is not finite");
            // glTF colours are linear; ours are sRGB.
            auto material = Material::make(Color::fromLinear(glm::vec3(base), base.a));
            material->setMetalness(float(pbr.metallicFactor));
            material->setRoughness(float(pbr.roughnessFactor));
            material->setDoubleSided(source.doubleSided);
            // Only the fact that the material names a texture is kept, as documents with images
            // are refused before parsing. The index is negative when there is no texture.
            material->setDiffuseIsTexture(pbr.baseColorTexture.index >= 0);
            m_materials.push_back(std::move(material));
        }
    }

    // Bounds-checked view of an accessor's elements.
    struct View {
        // Points into the model's buffer and owns nothing. It stays null for an empty accessor,
        // whose count of 0 keeps readers from touching it.
        const std::uint8_t* data = nullptr;
        std::size_t count = 0;
        std::size_t stride = 0;
        int componentType = 0;
    };

    // Both readers get their data through here. It follows accessor, buffer view and buffer, and
    // fails unless the last element lies wholly inside the view. Callers may then read one element
    // at data + i * stride for each i below count without further bounds checks.
    View accessorView(int index, int type, std::initializer_list<int> componentTypes) const
    {
        if (index < 0 || std::size_t(index) >= m_model.accessors.size())
            fail("accessor index out of range");
        const auto& accessor = m_model.accessors[std::size_t(index)];
        if (accessor.sparse.isSparse)
            fail("sparse accessors are not supported");
        if (accessor.type != type)
            fail("accessor has the wrong type");
        bool knownComponent = false;
        for (int component : componentTypes)
            knownComponent = knownComponent || component == accessor.componentType;
        if (!knownComponent)
            fail("accessor has the wrong component type");
        // Returned before the buffer view is looked at, so an empty accessor does not need one.
        if (accessor.count == 0)
            return {};
        // One cap for positions, normals and indices, which limits what the readers allocate from
        // count. Positions must also meet the tighter total in buildMeshes.
        if (accessor.count > GltfLoader::maximumVertices * 3)
            fail("accessor count too large");
        if (accessor.bufferView < 0 || std::size_t(accessor.bufferView) >= m_model.bufferViews.size())
            fail("accessor buffer view out of range");
        const auto& view = m_model.bufferViews[std::size_t(accessor.bufferView)];
        if (view.buffer < 0 || std::size_t(view.buffer) >= m_model.buffers.size())
            fail("buffer view buffer out of range");
        const auto& buffer = m_model.buffers[std::size_t(view.buffer)];
        // Compares against what is left after the offset instead of adding offset and length, a
        // sum that could overflow. The first test keeps the subtraction from wrapping.
        if (view.byteOffset > buffer.data.size() || view.byteLength > buffer.data.size() - view.byteOffset)
            fail("buffer view out of bounds");
        const int componentSize = tinygltf::GetComponentSizeInBytes(std::uint32_t(accessor.componentType));
        const int components = tinygltf::GetNumComponentsInType(std::uint32_t(accessor.type));
        if (componentSize <= 0 || components <= 0)
            fail("accessor element size unknown");
        const std::size_t elementSize = std::size_t(componentSize) * std::size_t(components);
        // A byteStride of 0 means tightly packed elements: 12 bytes apart for a float VEC3, 2 for
        // an unsigned short index. A larger stride steps over interleaved attributes.
        const std::size_t stride = view.byteStride ? view.byteStride : elementSize;
        if (stride < elementSize || stride > 255)
            fail("buffer view stride invalid");
        if (accessor.byteOffset > view.byteLength)
            fail("accessor out of bounds");
        const std::size_t available = view.byteLength - accessor.byteOffset;
        // The last element needs only its own size, not a whole stride. With 36 bytes available
        // and both element and stride at 12, (36 - 12) / 12 = 2, so a count of 3 passes and 4
        // fails. Dividing avoids the overflow that count times stride could cause.
        if (elementSize > available || (accessor.count - 1) > (available - elementSize) / stride)
            fail("accessor out of bounds");
        return {buffer.data.data() + view.byteOffset + accessor.byteOffset, accessor.count, stride,
                accessor.componentType};
    }

    std::vector<glm::vec3> readVec3(int index, const char* what) const
    {
        const View view = accessorView(index, TINYGLTF_TYPE_VEC3, {TINYGLTF_COMPONENT_TYPE_FLOAT});
        std::vector<glm::vec3> values(view.count);
        for (std::size_t i = 0; i < view.count; ++i) {
            float xyz[3];
            // Copied rather than read through a float pointer, because offsets and stride come
            // from the file and may leave the address unaligned.
            std::memcpy(xyz, view.data + i * view.stride, sizeof xyz);
            if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2]))
                fail(std::string(what) + " is not finite");
            values[i] = {xyz[0], xyz[1], xyz[2]};
        }
        return values;
    }

    std::vector<std::uint32_t> readIndices(int index, std::size_t vertexCount) const
    {
        const View view = accessorView(index, TINYGLTF_TYPE_SCALAR,
                                       {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                        TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT});
        // The list describes separate triangles, three indices each.
        if (view.count % 3 != 0)
            fail("index count is not a multiple of three");
        std::vector<std::uint32_t> values(view.count);
        for (std::size_t i = 0; i < view.count; ++i) {
            const std::uint8_t* at = view.data + i * view.stride;
            std::uint32_t value = 0;
            // accessorView lets through just the three listed types, so the final branch can take
            // unsigned int for granted.
            if (view.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
                value = at[0];
            } else if (view.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
                std::uint16_t v16;
                std::memcpy(&v16, at, 2);
                value = v16;
            } else {
                std::memcpy(&value, at, 4);
            }
            // With 4 positions, index 3 passes and 4 fails; with no positions, any index fails.
            if (value >= vertexCount)
                fail("index past the vertex count");
            values[i] = value;
        }
        return values;
    }

    void buildMeshes()
    {
        std::size_t totalVertices = 0;
        for (const auto& source : m_model.meshes) {
            std::vector<Geometry::Element> elements;
            for (const auto& primitive : source.primitives) {
                // A mode of -1 counts as triangles, glTF's default when a primitive names none.
                // Skipped primitives are not checked further and do not count towards the vertex
                // total.
                if (primitive.mode != -1 && primitive.mode != TINYGLTF_MODE_TRIANGLES)
                    continue; // points and lines are not drawn
                const auto position = primitive.attributes.find("POSITION");
                if (position == primitive.attributes.end())
                    fail("primitive without positions");
                auto positions = readVec3(position->second, "position");
                // Runs across all meshes. Primitives that share a position accessor count it once
                // each, matching the separate copy each of them gets.
                totalVertices += positions.size();
                if (totalVertices > GltfLoader::maximumVertices)
                    fail("too many vertices");
                std::vector<std::uint32_t> indices;
                if (primitive.indices >= 0) {
                    indices = readIndices(primitive.indices, positions.size());
                } else {
                    // Without an index list every three vertices in a row form a triangle, so the
                    // indices become 0, 1, 2 and so on.
                    if (positions.size() % 3 != 0)
                        fail("vertex count is not a multiple of three");
                    indices.resize(positions.size());
                    for (std::size_t i = 0; i < indices.size(); ++i)
                        indices[i] = std::uint32_t(i);
                }
                std::shared_ptr<Material> material;
                if (primitive.material >= 0) {
                    if (std::size_t(primitive.material) >= m_materials.size())
                        fail("material index out of range");
                    // Primitives naming the same index share one Material object, while each
                    // primitive without a material gets a default of its own.
                    material = m_materials[std::size_t(primitive.material)];
                } else {
                    material = Material::make();
                }
                std::shared_ptr<const Mesh> mesh;
                const auto normal = primitive.attributes.find("NORMAL");
                if (normal != primitive.attributes.end()) {
                    auto normals = readVec3(normal->second, "normal");
                    if (normals.size() != positions.size())
                        fail("normal count differs from position count");
                    for (auto& n : normals) {
                        const float length = glm::length(n);
                        // A zero-length normal has no direction to keep and would divide by zero,
                        // so it becomes +Y.
                        n = length > 0 ? n / length : glm::vec3(0, 1, 0);
                    }
                    mesh = std::make_shared<Mesh>(std::move(positions), std::move(normals), std::move(indices));
                } else {
                    mesh = std::make_shared<Mesh>(Mesh::withSmoothNormals(std::move(positions), std::move(indices)));
                }
                elements.push_back({std::move(mesh), std::move(material)});
            }
            // Added even if all primitives were skipped, so that later meshes keep their index.
            // makeNode gives a node no geometry for an empty list.
            m_meshes.push_back(std::move(elements));
        }
    }

    // Takes the placement from the matrix when there is one and otherwise from whichever of
    // translation, rotation and scale are present. Children are left to build, which links them
    // once all nodes exist.
    std::shared_ptr<Node> makeNode(const tinygltf::Node& source) const
    {
        auto node = Node::make(source.name);
        if (!source.matrix.empty()) {
            if (source.matrix.size() != 16 || !allFinite(source.matrix))
                fail("node matrix is not sixteen finite numbers");
            glm::mat4 m;
            for (int c = 0; c < 4; ++c) {
                // glTF stores matrices column by column, which is also how glm indexes them. The
                // translation is column 3, so its x is element 12.
                for (int r = 0; r < 4; ++r)
                    m[c][r] = float(source.matrix[std::size_t(c * 4 + r)]);
            }
            // Only translation, rotation and positive scale can be taken apart again.
            if (m[0][3] != 0 || m[1][3] != 0 || m[2][3] != 0 || m[3][3] != 1)
                fail("node matrix is not a transform");
            // These columns are where the unit axes end up, so their lengths are the scale and
            // their directions the rotation.
            const glm::vec3 axes[3] = {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
            glm::vec3 scale;
            for (int i = 0; i < 3; ++i) {
                scale[i] = glm::length(axes[i]);
                // Negated so that a NaN length fails too. The lower bound keeps the divisions
                // below away from zero.
                if (!(scale[i] > 1e-12f) || !std::isfinite(scale[i]))
                    fail("node matrix has a degenerate axis");
            }
            for (int i = 0; i < 3; ++i) {
                for (int j = i + 1; j < 3; ++j) {
                    // Scaling the tolerance by both lengths makes it a limit on the cosine between
                    // the axes, whatever their size. With scales 2 and 3, a dot product of up to
                    // 0.006 passes.
                    if (std::fabs(glm::dot(axes[i], axes[j])) > 1e-3f * scale[i] * scale[j])
                        fail("node matrix is not a rotation and scale");
                }
            }
            const glm::mat3 rotation(axes[0] / scale.x, axes[1] / scale.y, axes[2] / scale.z);
            // Axes of unit length at right angles give about 1 for a rotation and about -1 for a
            // mirror image, which no quaternion with positive scale can express.
            if (glm::determinant(rotation) <= 0)
                fail("node matrix mirrors");
            node->setPosition(glm::vec3(m[3]));
            node->setOrientation(glm::quat_cast(rotation));
            node->setScale(scale);
        } else {
            if (!source.translation.empty()) {
                if (source.translation.size() != 3 || !allFinite(source.translation))
                    fail("node translation is not three finite numbers");
                node->setPosition(glm::vec3(float(source.translation[0]), float(source.translation[1]),
                                            float(source.translation[2])));
            }
            if (!source.rotation.empty()) {
                if (source.rotation.size() != 4 || !allFinite(source.rotation))
                    fail("node rotation is not four finite numbers");
                // glTF stores x, y, z, w, but this constructor takes w first, so element 3 leads.
                // The file's [0, 0, 0, 1] is therefore no rotation.
                const glm::quat q(float(source.rotation[3]), float(source.rotation[0]), float(source.rotation[1]),
                                  float(source.rotation[2]));
                const float length = glm::length(q);
                if (!(length > 1e-6f) || !std::isfinite(length))
                    fail("node rotation is not a rotation");
                // Divided by its length because stored numbers are rounded and setOrientation
                // should get a unit quaternion.
                node->setOrientation(q / length);
            }
            if (!source.scale.empty()) {
                if (source.scale.size() != 3 || !allFinite(source.scale))
                    fail("node scale is not three finite numbers");
                node->setScale(glm::vec3(float(source.scale[0]), float(source.scale[1]), float(source.scale[2])));
            }
        }
        if (source.mesh >= 0) {
            if (std::size_t(source.mesh) >= m_meshes.size())
                fail("node mesh index out of range");
            const auto& elements = m_meshes[std::size_t(source.mesh)];
            if (!elements.empty()) {
                // Each node gets its own Geometry, but nodes using the same mesh share the Mesh
                // and Material objects inside it, so a change to such a material affects all of
                // them.
                auto geometry = std::make_shared<Geometry>();
                for (const auto& element : elements)
                    geometry->addElement(element.mesh, element.material);
                node->setGeometry(std::move(geometry));
            }
        }
        return node;
    }

    const tinygltf::Model& m_model;
    // Index of each node's parent, or -1 for a root.
    std::vector<int> m_parent;
    std::vector<std::shared_ptr<Material>> m_materials;
    std::vector<std::vector<Geometry::Element>> m_meshes;
    std::vector<std::shared_ptr<Node>> m_nodes;
};

} // namespace

GltfLoader::Result GltfLoader::loadFile(const std::filesystem::path& path)
{
    const platform::ReadResult read = platform::readRegularFile(path, maximumFileSize);
    if (read.notFound)
        return {nullptr, "file not found"};
    if (read.tooLarge)
        return {nullptr, "file larger than 64 MiB"};
    if (!read.ok)
        return {nullptr, "cannot read the file: " + read.error};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(read.bytes.data());
    return loadBinary(bytes, read.bytes.size());
}

GltfLoader::Result GltfLoader::loadBinary(const std::uint8_t* data, std::size_t size)
{
    if (!data && size > 0)
        return {nullptr, "no data"};
    // Repeated here because callers can pass bytes directly, without going through loadFile.
    if (size > maximumFileSize)
        return {nullptr, "file larger than 64 MiB"};
    if (auto reason = checkContainer(data, size); !reason.empty())
        return {nullptr, reason};
    // Must follow checkContainer, which has confirmed that the length at offset 12 and the JSON
    // text from offset 20 lie within the data.
    if (auto reason = checkDocument(reinterpret_cast<const char*>(data + 20), readU32(data + 12)); !reason.empty())
        return {nullptr, reason};

    tinygltf::Model model;
    std::string error;
    std::string warning;
    tinygltf::TinyGLTF parser;
    parser.SetImageLoader(refuseImage, nullptr);
    parser.SetFsCallbacks({refuseFileExists, keepPath, refuseRead, refuseWrite, nullptr});
    bool parsed = false;
    try {
        // The cast loses nothing, since checkContainer has matched size against a 32-bit length
        // field.
        parsed = parser.LoadBinaryFromMemory(&model, &error, &warning, data, unsigned(size), "");
    } catch (const std::exception& exception) {
        // parsed is still false here, so an exception is reported like any other parse failure.
        error = exception.what();
    }
    if (!parsed) {
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        return {nullptr, error.empty() ? "glTF parse failed" : "glTF parse failed: " + error};
    }
    // Throwing lets Builder give up at any point, and the lists it has filled so far are released
    // as the stack unwinds. Running out of memory while building is also returned as a reason.
    try {
        return {Builder(model).build(), {}};
    } catch (const Failure& failure) {
        return {nullptr, failure.reason};
    } catch (const std::bad_alloc&) {
        return {nullptr, "out of memory"};
    }
}

} // namespace platform
