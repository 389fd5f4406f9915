#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class Node;

// Reads a binary glTF 2.0 file (.glb) into a node tree: names, hierarchy, transforms,
// triangle meshes (positions, normals, indices) and base-colour materials. The file is outside
// data: it is checked before and after parsing, and a damaged or hostile one is refused with
// a reason, never read outside its bounds. Nothing else is opened: external buffers and
// images are refused.
class GltfLoader {
public:
    static constexpr std::size_t maximumFileSize = 64u << 20;
    static constexpr int maximumDepth = 64;
    static constexpr std::size_t maximumCount = 100000;
    static constexpr std::size_t maximumVertices = 4u << 20;

    struct Result {
        // The scene's top-level nodes are the children of this node; null on failure.
        std::shared_ptr<Node> root;
        std::string error;
        explicit operator bool() const { return root != nullptr; }
    };

    static Result loadFile(const std::filesystem::path& path);
    static Result loadBinary(const std::uint8_t* data, std::size_t size);
};

} // namespace platform
