/*
 * Turns a HeadModel into a glTF document in memory and serialises it as binary. writeGlb copies
 * the materials, then walks the nodes once, while BufferBuilder appends the vertices and indices
 * of each part to the single buffer and hands back the accessor numbers that the primitives store.
 * Materials and nodes are written one for one in their source order, so the material and parent
 * numbers of the source stay valid in the output.
 */
#include "tools/headgen/GlbWriter.h"

#include <cstring>
#include <sstream>

#include <glm/common.hpp>
#include <tiny_gltf.h>

namespace nulva::headgen {

namespace {

// Appends raw data to one buffer and registers the views and accessors that describe it. It keeps
// only a reference, so the model must outlive it.
class BufferBuilder {
public:
    explicit BufferBuilder(tinygltf::Model& model)
        : m_model(model)
    {
        // addView writes to the model's first buffer, so this one has to exist before any data is
        // added.
        m_model.buffers.emplace_back();
    }

    int addView(const void* bytes, std::size_t size, int target)
    {
        auto& data = m_model.buffers.front().data;
        // glTF wants accessor data aligned to its component size, and four bytes suit floats and
        // both index widths. After three 16-bit indices (6 bytes) two zeros are added, and the
        // next view starts at 8.
        while (data.size() % 4 != 0)
            data.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        // Read after the padding and before the insert, so it points at the first byte of this
        // view.
        view.byteOffset = data.size();
        view.byteLength = size;
        view.target = target;
        const auto* begin = static_cast<const unsigned char*>(bytes);
        data.insert(data.end(), begin, begin + size);
        m_model.bufferViews.push_back(view);
        return int(m_model.bufferViews.size() - 1);
    }

    int addVec3(const std::vector<glm::vec3>& values, bool withBounds)
    {
        std::vector<float> flat;
        flat.reserve(values.size() * 3);
        for (const auto& v : values)
            flat.insert(flat.end(), {v.x, v.y, v.z});
        tinygltf::Accessor accessor;
        accessor.bufferView = addView(flat.data(), flat.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
        accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        accessor.type = TINYGLTF_TYPE_VEC3;
        accessor.count = values.size();
        // glTF requires bounds on POSITION accessors but not on normals. Without values there is
        // no first element to start from, so the bounds stay empty.
        if (withBounds && !values.empty()) {
            glm::vec3 low = values.front();
            glm::vec3 high = values.front();
            for (const auto& v : values) {
                low = glm::min(low, v);
                high = glm::max(high, v);
            }
            accessor.minValues = {low.x, low.y, low.z};
            accessor.maxValues = {high.x, high.y, high.z};
        }
        m_model.accessors.push_back(accessor);
        return int(m_model.accessors.size() - 1);
    }

    int addIndices(const std::vector<std::uint32_t>& indices, std::size_t vertexCount)
    {
        tinygltf::Accessor accessor;
        // With 65535 vertices the highest index is 65534, which fits in 16 bits and stays clear of
        // 65535, the value glTF reserves for restarting a primitive. One vertex more switches to
        // 32 bits.
        if (vertexCount <= 65535) {
            std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
            accessor.bufferView = addView(narrow.data(), narrow.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        } else {
            accessor.bufferView = addView(indices.data(), indices.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        }
        accessor.type = TINYGLTF_TYPE_SCALAR;
        accessor.count = indices.size();
        m_model.accessors.push_back(accessor);
        return int(m_model.accessors.size() - 1);
    }

private:
    tinygltf::Model& m_model;
};

} // namespace

std::string writeGlb(const HeadModel& source)
{
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "nulva headgen";
    BufferBuilder buffers(model);

    for (const auto& material : source.materials) {
        tinygltf::Material out;
        out.name = material.name;
        // glTF takes base colour factors as linear values, while the source colour is sRGB.
        const glm::vec3 linear = material.color.linear();
        out.pbrMetallicRoughness.baseColorFactor = {linear.r, linear.g, linear.b, 1.0};
        out.pbrMetallicRoughness.metallicFactor = 0;
        out.pbrMetallicRoughness.roughnessFactor = material.roughness;
        model.materials.push_back(out);
    }

    for (std::size_t i = 0; i < source.nodes.size(); ++i) {
        const auto& node = source.nodes[i];
        tinygltf::Node out;
        out.name = node.name;
        // A zero translation can be left out because it is glTF's default.
        if (node.translation != glm::vec3(0))
            out.translation = {node.translation.x, node.translation.y, node.translation.z};
        if (!node.parts.empty()) {
            tinygltf::Mesh mesh;
            mesh.name = node.name;
            for (const auto& part : node.parts) {
                tinygltf::Primitive primitive;
                primitive.attributes["POSITION"] = buffers.addVec3(part.mesh.positions(), true);
                primitive.attributes["NORMAL"] = buffers.addVec3(part.mesh.normals(), false);
                primitive.indices = buffers.addIndices(part.mesh.indices(), part.mesh.positions().size());
                primitive.material = part.material;
                primitive.mode = TINYGLTF_MODE_TRIANGLES;
                mesh.primitives.push_back(primitive);
            }
            model.meshes.push_back(mesh);
            out.mesh = int(model.meshes.size() - 1);
        }
        model.nodes.push_back(out);
        // The parent must already be in model.nodes, which holds because nodes come after their
        // parents. Each source node adds exactly one output node, so i is also the number of the
        // node just added.
        if (node.parent >= 0)
            model.nodes[std::size_t(node.parent)].children.push_back(int(i));
    }

    tinygltf::Scene scene;
    // Only the roots are listed in the scene; the other nodes are reached through the children of
    // their parents.
    for (std::size_t i = 0; i < source.nodes.size(); ++i) {
        if (source.nodes[i].parent < 0)
            scene.nodes.push_back(int(i));
    }
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    // The two flags turn pretty printing off and binary output on.
    writer.WriteGltfSceneToStream(&model, stream, false, true);
    return stream.str();
}

} // namespace nulva::headgen
