/*
 * Feeds damaged and kept binary glTF inputs to the loader and draws whatever it accepts. An input
 * passes if it is refused with a message, or if it loads and a small picture can be rendered; the
 * picture itself is not examined. Damage comes in two kinds: numbers changed in the JSON and
 * packed again with matching lengths, which gets past the container checks, and raw bytes changed
 * in place, which tests those checks. One random generator with a fixed seed runs through all
 * rounds, so the input of a round depends on the rounds before it.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/GltfLoader.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneRenderer.h"
#include "tests/platform/scene/GlbParts.h"
#include "tests/platform/scene/HeadFixtures.h"
#include "tests/support/TempFolder.h"

namespace nulva {
namespace {

// Whatever loads must also draw without trouble.
void loadAndDraw(const std::string& bytes)
{
    const auto result = platform::GltfLoader::loadBinary(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!result) {
        EXPECT_FALSE(result.error.empty());
        return;
    }
    platform::Scene scene;
    scene.rootNode()->addChild(result.root);
    auto camera = platform::Node::make();
    camera->setCamera(platform::Camera{30, 0.1f, 500, 0, 0});
    // The camera faces the height of the hand-made fixtures, whose spheres are centred at y 41 to
    // 49.
    camera->setPosition({0, 50, 120});
    camera->lookAt({0, 50, 0});
    scene.rootNode()->addChild(camera);
    platform::SceneRenderer renderer(&scene, camera);
    renderer.snapshot(0, 24, 24, 4);
}

// Numbers in the document swapped for edge values: indices, counts, offsets and lengths.
std::string mutateDocument(const std::string& glb, std::mt19937_64& rng)
{
    auto parts = test::GlbParts::split(glb);
    // These pointers lead into parts.json. They stay valid because the edits below replace values
    // and never add or remove elements.
    std::vector<nlohmann::json*> numbers;
    // An explicit stack walks the document, so its nesting depth costs no call stack.
    std::vector<nlohmann::json*> stack{&parts.json};
    while (!stack.empty()) {
        auto* value = stack.back();
        stack.pop_back();
        if (value->is_number())
            numbers.push_back(value);
        else if (value->is_structured())
            for (auto& item : *value)
                stack.push_back(&item);
    }
    static const double edges[] = {-1, 0, 1, 2, 3, 4, 255, 65535, 65536, 2147483647.0, 4294967295.0, 1e9, 0.5, -0.0, 1e30};
    const int edits = 1 + int(rng() % 3);
    for (int i = 0; i < edits && !numbers.empty(); ++i) {
        auto* target = numbers[rng() % numbers.size()];
        const double value = edges[rng() % std::size(edges)];
        // Whole values are stored as integers, as indices and counts are in a real file; -0.0
        // becomes integer 0. The limit keeps 1e30 away from a conversion that int64 cannot hold,
        // so it stays floating point, like 0.5.
        if (value == std::floor(value) && std::fabs(value) < 9e15)
            *target = std::int64_t(value);
        else
            *target = value;
    }
    return parts.pack();
}

std::string mutateBytes(std::string bytes, std::mt19937_64& rng)
{
    const int edits = 1 + int(rng() % 4);
    // A cut can leave nothing, and the emptiness check then ends the loop before a remainder by
    // zero is taken.
    for (int i = 0; i < edits && !bytes.empty(); ++i) {
        switch (rng() % 4) {
        case 0:
            bytes[rng() % bytes.size()] ^= char(1 << (rng() % 8));
            break;
        case 1:
            // The new size is below the old one, so this always shortens, possibly to zero.
            bytes.resize(rng() % bytes.size());
            break;
        case 2: {
            // A length field of the header or a chunk.
            const std::size_t fields[] = {8, 12};
            // Byte 8 holds the length of the whole file, byte 12 that of the JSON chunk.
            const std::size_t at = fields[rng() % 2];
            if (at + 4 <= bytes.size()) {
                std::uint32_t value;
                std::memcpy(&value, bytes.data() + at, 4);
                // Shifts the length by -8 to 8. The sum is unsigned, so 4 - 8 wraps to 4294967292
                // and tries a huge length too.
                value += std::uint32_t(int(rng() % 17) - 8);
                std::memcpy(bytes.data() + at, &value, 4);
            }
            break;
        }
        default:
            // One more byte moves everything behind it, so later chunk headers are no longer where
            // the lengths say.
            bytes.insert(bytes.begin() + std::ptrdiff_t(rng() % bytes.size()), char(rng()));
            break;
        }
    }
    return bytes;
}

TEST(GltfLoaderFuzz, KeptInputsLoadOrAreRefused)
{
    const std::filesystem::path corpus = NULVA_FUZZ_CORPUS;
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.is_regular_file()) {
            loadAndDraw(test::readFile(entry.path()));
            ++count;
        }
    }
    // An empty folder would otherwise pass without having tested anything.
    EXPECT_GT(count, 0) << "no kept inputs in " << corpus;
}

TEST(GltfLoaderFuzz, SeededMutationsOfRealModelsNeverCrash)
{
    std::vector<std::string> seeds = {test::fixtureGlb({"n9", "n10", "n11"}, {"n13", "n16"}), test::fixtureGlb({"n11"})};
    const std::string generated = test::readFile(std::filesystem::path(NULVA_TEST_RESOURCES) / "Rarur.glb");
    ASSERT_FALSE(generated.empty()) << "the generated model is built before the tests";
    seeds.push_back(generated);
    std::mt19937_64 rng(20240611);
    for (int round = 0; round < 240; ++round) {
        // Three seeds and two kinds of damage pair up fully every six rounds, so the 240 rounds
        // give each pair 40 turns. Changing the number of seeds to an even one would tie some
        // seeds to a single kind.
        const std::string& seed = seeds[std::size_t(round) % seeds.size()];
        const std::string input = round % 2 ? mutateDocument(seed, rng) : mutateBytes(seed, rng);
        // Adds the round number to the message of a failed check.
        SCOPED_TRACE(round);
        loadAndDraw(input);
    }
}

} // namespace
} // namespace nulva
