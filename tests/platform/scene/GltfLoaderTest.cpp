/*
 * Checks that the loader turns an intact binary glTF into the right nodes and materials, and that
 * it refuses damaged or unsuitable input with a reason. The intact model is generated in memory,
 * and each damage case turns a copy of it into a faulty file that one parameterised test then
 * loads. Edits to the document or the binary chunk go through GlbParts, which writes matching
 * lengths again, so the loader gets past the container and meets the intended fault. Faults of the
 * container itself are written straight into the bytes. Only the checks on file access use the
 * disk, in a temporary folder.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/Geometry.h"
#include "platform/scene/GltfLoader.h"
#include "platform/scene/Node.h"
#include "tests/platform/scene/GlbParts.h"
#include "tests/platform/scene/HeadFixtures.h"
#include "tests/support/TempFolder.h"

namespace nulva {
namespace {

using platform::GltfLoader;

// The size goes along with the pointer because the bytes may contain zeros.
GltfLoader::Result load(const std::string& bytes)
{
    return GltfLoader::loadBinary(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The damage cases rely on the order of this model: nodes[0] is "figure", nodes[1] is "n9" with a
// translation, and accessors[0] holds positions. Changing the fixture can make a case damage
// something else.
std::string fixture()
{
    return test::fixtureGlb({"n9", "n10", "n11"}, {"n13", "n16"});
}

TEST(GltfLoader, ReadsNamesHierarchyTransformsAndColours)
{
    const auto result = load(fixture());
    ASSERT_TRUE(result) << result.error;
    // The root is a container made by the loader; the model's own top node is its only child.
    ASSERT_EQ(result.root->children().size(), 1u);
    const auto figure = result.root->children().front();
    EXPECT_EQ(figure->name(), "figure");
    const auto n11 = figure->childNode("n11");
    ASSERT_TRUE(n11);
    EXPECT_EQ(n11->parent()->name(), "n10");
    EXPECT_EQ(n11->parent()->parent()->name(), "n9");
    // The height is the sum of the chained offsets 42 + 3.5 + 3.5, and z is -0.5 + 0.5 + 0.5, so a
    // lost or doubled parent transform shows here.
    EXPECT_NEAR(n11->worldPosition().y, 49, 1e-4f);
    EXPECT_NEAR(n11->worldPosition().z, 0.5f, 1e-4f);
    // With false only direct children are searched, which proves that the arm hangs on the figure
    // itself.
    const auto arm = figure->childNode("n13", false);
    ASSERT_TRUE(arm);
    // Colours come back as the sRGB values they were written from (linear in the file).
    const auto material = figure->childNode("n13")->geometry()->elements().front().material;
    // The file stores 84/255, about 0.329, as a linear value of about 0.089. Without the
    // conversion back, red would read as about 23 instead of 84.
    EXPECT_NEAR(material->diffuse().r * 255, 84, 0.01);
    EXPECT_NEAR(material->diffuse().g * 255, 139, 0.01);
    EXPECT_NEAR(material->diffuse().b * 255, 170, 0.01);
    EXPECT_NEAR(material->roughness(), 0.7f, 1e-6f);
    EXPECT_EQ(material->metalness(), 0);
}

TEST(GltfLoader, EachLoadHasItsOwnMaterials)
{
    const auto a = load(fixture());
    const auto b = load(fixture());
    ASSERT_TRUE(a && b);
    const auto ma = a.root->childNode("n11")->geometry()->elements().front().material;
    const auto mb = b.root->childNode("n11")->geometry()->elements().front().material;
    // Compares identity, not content: both loads read the same bytes, yet changing a material of
    // one model must not change the other. Both results are still alive here, so the addresses
    // cannot match by reuse.
    EXPECT_NE(ma, mb);
}

// One way to spoil a file. The name becomes part of the test's name, so it must be unique and made
// of letters, digits or underscores; apply receives its own copy of the intact bytes.
struct Damage {
    std::string name;
    std::function<std::string(std::string)> apply;
};

// Splits the file, lets the callback change the document and packs it again. Lengths and padding
// are computed afresh, so the edit may change the size of the text.
std::string editJson(const std::string& glb, const std::function<void(nlohmann::json&)>& edit)
{
    auto parts = test::GlbParts::split(glb);
    edit(parts.json);
    return parts.pack();
}

// Like editJson, but the callback also gets the binary chunk, together with the document it needs
// to find a place in it.
std::string editBin(const std::string& glb, const std::function<void(nlohmann::json&, std::string&)>& edit)
{
    auto parts = test::GlbParts::split(glb);
    edit(parts.json, parts.bin);
    return parts.pack();
}

// Overwrites four bytes in place and leaves the size alone; the caller must make sure that at + 4
// lies within the string.
void putU32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// Offset in the binary chunk of an accessor's first element.
std::size_t accessorOffset(const nlohmann::json& json, int accessor)
{
    const auto& a = json["accessors"][accessor];
    const auto& view = json["bufferViews"][a["bufferView"].get<int>()];
    // The accessor's offset counts from the start of its view, so the two add up: a view at 1200
    // and an accessor at 24 give 1224. Either may be left out of the file and then counts as 0.
    return view.value("byteOffset", std::size_t(0)) + a.value("byteOffset", std::size_t(0));
}

// Returns the number of an accessor, not a place in the data; accessorOffset turns it into one.
// The attribute must exist, because a const json cannot add a missing key.
int firstPrimitiveAttribute(const nlohmann::json& json, const char* name)
{
    return json["meshes"][0]["primitives"][0]["attributes"][name].get<int>();
}

class DamagedModel : public ::testing::TestWithParam<Damage> {};

// Asks for a refusal and some message, but not for a particular one, so a case also passes if the
// loader stops for another reason than the one in its name.
TEST_P(DamagedModel, IsRefusedWithAReason)
{
    const std::string bytes = GetParam().apply(fixture());
    const auto result = load(bytes);
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
}

// The container cases write at fixed places: the magic starts at byte 0, the version is at 4, the
// total length at 8 and the JSON chunk's length at 12. The JSON text itself starts at 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedModel,
    ::testing::Values(
        Damage{"empty", [](std::string) { return std::string(); }},
        Damage{"truncated", [](std::string b) { return b.substr(0, b.size() / 2); }},
        Damage{"headerOnly", [](std::string b) { return b.substr(0, 12); }},
        Damage{"badMagic", [](std::string b) { b[0] = 'x'; return b; }},
        Damage{"wrongVersion", [](std::string b) { putU32(b, 4, 1); return b; }},
        Damage{"lengthMismatch", [](std::string b) { putU32(b, 8, std::uint32_t(b.size() + 4)); return b; }},
        Damage{"jsonChunkPastEnd", [](std::string b) { putU32(b, 12, 0xFFFFFFF0u); return b; }},
        Damage{"binChunkHeaderNotCounted",
               [](std::string b) {
                   // The binary chunk's length field follows the JSON text, at 20 + json. In a
                   // file of 5000 bytes with 1000 of JSON it lies at 1020 and should hold 3972;
                   // the case writes 3980.
                   std::uint32_t json;
                   std::memcpy(&json, b.data() + 12, 4);
                   // The chunk's length as if its own header took no room: 8 bytes too long.
                   putU32(b, 20 + json, std::uint32_t(b.size() - 20 - json));
                   return b;
               }},
        Damage{"indexPastVertexCount",
               [](std::string b) {
                   // Changes only the first index, in the binary data. The document stays valid,
                   // so the loader has to compare the index values themselves with the vertex
                   // count.
                   return editBin(b, [](nlohmann::json& j, std::string& bin) {
                       const int indices = j["meshes"][0]["primitives"][0]["indices"].get<int>();
                       const std::uint16_t big = 60000;
                       std::memcpy(bin.data() + accessorOffset(j, indices), &big, 2);
                   });
               }},
        Damage{"accessorCountBeyondView",
               [](std::string b) {
                   // The view keeps its length, so 100000 positions of 12 bytes would need 1.2 MB
                   // that it does not have.
                   return editJson(b, [](nlohmann::json& j) { j["accessors"][0]["count"] = 100000; });
               }},
        Damage{"accessorOffsetBeyondView",
               [](std::string b) {
                   // The count stays right here and only the start moves, so a check of the count
                   // alone would miss it.
                   return editJson(b, [](nlohmann::json& j) { j["accessors"][0]["byteOffset"] = 4000000; });
               }},
        Damage{"viewBeyondBuffer",
               [](std::string b) {
                   // 100 million bytes are more than a file of the permitted 64 MiB could hold.
                   return editJson(b, [](nlohmann::json& j) { j["bufferViews"][0]["byteLength"] = 100000000; });
               }},
        Damage{"viewOfMissingBuffer",
               [](std::string b) { return editJson(b, [](nlohmann::json& j) { j["bufferViews"][0]["buffer"] = 7; }); }},
        Damage{"accessorOfMissingView",
               [](std::string b) { return editJson(b, [](nlohmann::json& j) { j["accessors"][0]["bufferView"] = 99; }); }},
        Damage{"positionsOfWrongType",
               [](std::string b) { return editJson(b, [](nlohmann::json& j) { j["accessors"][0]["type"] = "VEC2"; }); }},
        Damage{"sparseAccessor",
               [](std::string b) {
                   // A sparse accessor replaces some elements of its base data. A loader that read
                   // only the base would show wrong positions without any error, so refusal is
                   // expected.
                   return editJson(b, [](nlohmann::json& j) {
                       j["accessors"][0]["sparse"] = {{"count", 1},
                                                      {"indices", {{"bufferView", 0}, {"componentType", 5125}}},
                                                      {"values", {{"bufferView", 0}}}};
                   });
               }},
        Damage{"indexCountNotTriangles",
               [](std::string b) {
                   return editJson(b, [](nlohmann::json& j) {
                       const int indices = j["meshes"][0]["primitives"][0]["indices"].get<int>();
                       // Three indices make a triangle: 36 would become 35, which leaves two over.
                       j["accessors"][indices]["count"] = j["accessors"][indices]["count"].get<int>() - 1;
                   });
               }},
        Damage{"nonFinitePosition",
               [](std::string b) {
                   return editBin(b, [](nlohmann::json& j, std::string& bin) {
                       const float nan = std::nanf("");
                       // The 4 bytes added skip x, so the y of the first vertex becomes NaN. JSON
                       // has no way to write NaN, which is why this goes into the binary data.
                       std::memcpy(bin.data() + accessorOffset(j, firstPrimitiveAttribute(j, "POSITION")) + 4, &nan, 4);
                   });
               }},
        Damage{"infiniteColour",
               [](std::string b) {
                   // Works on the text because the JSON writer cannot write an infinite number.
                   // 1e400 is valid JSON syntax but beyond the range of a double.
                   std::string text = test::GlbParts::split(b).json.dump();
                   const auto at = text.find("\"baseColorFactor\":[");
                   // The searched text is 19 characters long, so the new number lands right behind
                   // the bracket. The search relies on dump() writing no spaces.
                   text.insert(at + 19, "1e400,");
                   const auto close = text.find(']', at);
                   // Drops the last of the now five numbers, so [r,g,b,a] ends as [1e400,r,g,b].
                   // With five left, the count would be a fault as well.
                   const auto last = text.rfind(',', close);
                   text.erase(last, close - last);
                   return test::GlbParts::packRaw(text, test::GlbParts::split(b).bin);
               }},
        Damage{"materialIndexOutOfRange",
               [](std::string b) {
                   // The fixture has two materials, so 40 points past the list.
                   return editJson(b, [](nlohmann::json& j) { j["meshes"][0]["primitives"][0]["material"] = 40; });
               }},
        Damage{"meshIndexOutOfRange",
               [](std::string b) { return editJson(b, [](nlohmann::json& j) { j["nodes"][1]["mesh"] = 1000; }); }},
        Damage{"childIndexOutOfRange",
               [](std::string b) { return editJson(b, [](nlohmann::json& j) { j["nodes"][0]["children"].push_back(5000); }); }},
        Damage{"nodeCycle",
               [](std::string b) {
                   return editJson(b, [](nlohmann::json& j) {
                       // n11 takes n9 back as its child: n9 → n10 → n11 → n9.
                       int n9 = -1;
                       int n11 = -1;
                       // Children are listed by node number, so the names have to be turned into
                       // numbers first.
                       for (std::size_t i = 0; i < j["nodes"].size(); ++i) {
                           if (j["nodes"][i]["name"] == "n9")
                               n9 = int(i);
                           if (j["nodes"][i]["name"] == "n11")
                               n11 = int(i);
                       }
                       auto& figure = j["nodes"][0]["children"];
                       // The figure gives up n9, which would otherwise have two parents, a case of
                       // its own. The ring is then cut off from the scene, and a walk from the
                       // scene's top nodes alone would never meet it.
                       figure.erase(std::find(figure.begin(), figure.end(), n9));
                       j["nodes"][n11]["children"].push_back(n9);
                   });
               }},
        Damage{"nodeWithTwoParents",
               [](std::string b) {
                   return editJson(b, [](nlohmann::json& j) {
                       const auto shared = j["nodes"][0]["children"][0];
                       // The figure's first child gets a second parent. That parent must also be a
                       // top node of the scene to be reached.
                       j["nodes"].push_back({{"name", "other"}, {"children", {shared}}});
                       // Taken after the push, so size() - 1 is the number of the new node.
                       j["scenes"][0]["nodes"].push_back(j["nodes"].size() - 1);
                   });
               }},
        Damage{"absurdDepth",
               [](std::string b) {
                   return editJson(b, [](nlohmann::json& j) {
                       // Builds a chain of 200 nodes in which each names the next as its child and
                       // the last has none. All numbers are valid and nothing repeats, so depth is
                       // the only thing to object to.
                       const std::size_t first = j["nodes"].size();
                       for (int i = 0; i < 200; ++i) {
                           nlohmann::json node = {{"name", "link"}};
                           if (i + 1 < 200)
                               node["children"] = {first + std::size_t(i) + 1};
                           j["nodes"].push_back(node);
                       }
                       j["scenes"][0]["nodes"].push_back(first);
                   });
               }},
        Damage{"shearedMatrix",
               [](std::string b) {
                   return editJson(b, [](nlohmann::json& j) {
                       // glTF does not allow a matrix beside a translation on the same node, so
                       // leaving the translation would add a second fault.
                       j["nodes"][1].erase("translation");
                       // Matrices are listed column by column. The 0.5 in the second column gives
                       // x' = x + 0.5y, a slant that no position, rotation and scale can express.
                       j["nodes"][1]["matrix"] = {1, 0, 0, 0, 0.5, 1, 0, 0, 0, 0, 1, 0, 0, 42, 0, 1};
                   });
               }},
        Damage{"mirroringMatrix",
               [](std::string b) {
                   return editJson(b, [](nlohmann::json& j) {
                       j["nodes"][1].erase("translation");
                       // The -1 flips x and makes the determinant negative, which no rotation with
                       // positive scales can produce.
                       j["nodes"][1]["matrix"] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 42, 0, 1};
                   });
               }},
        Damage{"projectiveMatrix",
               [](std::string b) {
                   return editJson(b, [](nlohmann::json& j) {
                       j["nodes"][1].erase("translation");
                       // The 0.5 ends the first column, so w = 1 + 0.5x: a point at x = 2 would be
                       // divided by 2. A node transform must leave w at 1.
                       j["nodes"][1]["matrix"] = {1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 42, 0, 1};
                   });
               }},
        Damage{"zeroRotation",
               [](std::string b) { return editJson(b, [](nlohmann::json& j) { j["nodes"][1]["rotation"] = {0, 0, 0, 0}; }); }},
        Damage{"externalBuffer",
               [](std::string b) {
                   // A uri makes the buffer come from another file; the model has to carry its own
                   // data, so a refusal is expected.
                   return editJson(b, [](nlohmann::json& j) { j["buffers"][0]["uri"] = "../../../etc/passwd"; });
               }},
        Damage{"image",
               [](std::string b) { return editJson(b, [](nlohmann::json& j) { j["images"] = {{{"uri", "face.png"}}}; }); }},
        Damage{"deepJson",
               [](std::string b) {
                   const auto parts = test::GlbParts::split(b);
                   const std::string text = parts.json.dump();
                   const std::string deep = std::string(5000, '[') + "1" + std::string(5000, ']');
                   // substr(1) drops the document's opening brace, as the new text brings its own.
                   // The result is still correct JSON, so only the 5000 nested arrays can be the
                   // objection.
                   return test::GlbParts::packRaw("{\"extras\":" + deep + "," + text.substr(1), parts.bin);
               }},
        Damage{"requiredExtension",
               [](std::string b) {
                   // The geometry is not compressed at all; naming the extension as required must
                   // be enough for a refusal.
                   return editJson(b, [](nlohmann::json& j) { j["extensionsRequired"] = {"KHR_draco_mesh_compression"}; });
               }},
        Damage{"notJson",
               [](std::string b) {
                   std::uint32_t json;
                   std::memcpy(&json, b.data() + 12, 4);
                   // Only the text changes, to brackets that are never closed. The chunk lengths
                   // still match, so the container looks intact and parsing has to fail cleanly.
                   for (std::uint32_t i = 0; i < json; ++i)
                       b[20 + i] = '[';
                   return b;
               }}),
    [](const auto& info) { return info.param.name; });

TEST(GltfLoader, RefusesFilesThatAreMissingOrTooLarge)
{
    nulva::test::TempFolder folder;
    // The temporary folder is new, so a file of this name cannot be there.
    const auto missing = GltfLoader::loadFile(folder.path() / "Rarur.glb");
    EXPECT_FALSE(missing);
    // The exact wording is compared here and for the large file, so rewording a message means
    // changing the test.
    EXPECT_EQ(missing.error, "file not found");

    const auto big = folder.path() / "big.glb";
    std::ofstream(big).put('g');
    // Grows the file to one byte over the limit without writing 64 MiB of content. The stream
    // above was a temporary and is closed by now.
    std::filesystem::resize_file(big, GltfLoader::maximumFileSize + 1);
    const auto tooLarge = GltfLoader::loadFile(big);
    EXPECT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error, "file larger than 64 MiB");

    // A folder exists but cannot be read as a file; only the refusal is checked, not its wording.
    const auto folderAsFile = GltfLoader::loadFile(folder.path());
    EXPECT_FALSE(folderAsFile);
}

} // namespace
} // namespace nulva
