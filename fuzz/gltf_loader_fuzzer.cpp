// The head model is read from a file anyone may replace. Loading must never crash or read
// outside the input, and whatever loads must also draw.
#include <cstdint>
#include <cstdlib>

#include "platform/scene/GltfLoader.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto result = platform::GltfLoader::loadBinary(data, size);
    if (!result) {
        if (result.error.empty())
            std::abort(); // a refusal always gives its reason
        return 0;
    }
    platform::Scene scene;
    scene.rootNode()->addChild(result.root);
    auto camera = platform::Node::make();
    camera->setCamera(platform::Camera{30, 0.1f, 500, 0, 0});
    camera->setPosition({0, 50, 120});
    camera->lookAt({0, 50, 0});
    scene.rootNode()->addChild(camera);
    platform::SceneRenderer renderer(&scene, camera);
    renderer.snapshot(0, 16, 16, 4);
    return 0;
}
