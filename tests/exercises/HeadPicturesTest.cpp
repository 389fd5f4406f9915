// The head's pictures, byte for byte: what the popover's stage shows for a table of states,
// at the stage card's size at device-pixel ratio 1 and 2, with one sample a pixel (moving) and
// four (still). The checksums were taken from the renderer before it was made faster; a
// change of any pixel fails here.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "exercises/HeadRig.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/scene/SceneRenderer.h"
#include "platform/scene/Transaction.h"
#include "tests/support/ImageChecksum.h"

namespace nulva {
namespace {

struct StageState {
    const char* name;
    HeadPose pose;
    HeadTint tint;
    bool faded;
    bool dark;
    // Camera turn from the profile preset, radians.
    double turn;
};

struct StagePicture {
    int width;
    int height;
    int samples;
    std::uint64_t checksum;
};

struct StageCase {
    StageState state;
    std::vector<StagePicture> pictures;
};

// The stage card's head: figure framing, profile camera, the elevated backdrop, no breathing
// (its phase is the clock's), the pose shown at once.
std::vector<platform::Image> drawStage(const StageState& state, const std::vector<StagePicture>& pictures)
{
    platform::VirtualRunLoop loop;
    test::ScopedBundle bundle{test::buildResources()};
    HeadRig rig(HeadFraming::figure);
    rig.setView(HeadCamera::profile);
    rig.setTurn(state.turn);
    rig.placeCamera();
    rig.setTint(state.tint, state.dark, state.faded, false);
    rig.setBackdrop(HeadBackdrop::elevated, state.dark);
    rig.setBreathing(false);
    {
        platform::Transaction transaction(0, platform::TimingFunction::easeOut());
        rig.live().apply(state.pose);
        rig.live().applyShoulders(state.pose);
    }
    rig.scene().update(loop.uptime());
    platform::SceneRenderer renderer(&rig.scene(), rig.camera());
    std::vector<platform::Image> out;
    for (const StagePicture& picture : pictures)
        out.push_back(renderer.snapshot(loop.uptime(), picture.width, picture.height, picture.samples));
    return out;
}

void PrintTo(const StageCase& c, std::ostream* out)
{
    *out << c.state.name;
}

class HeadPictures : public ::testing::TestWithParam<StageCase> {};

TEST_P(HeadPictures, AreTheSameBytesAsBefore)
{
    const StageCase& c = GetParam();
    const std::vector<platform::Image> images = drawStage(c.state, c.pictures);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const StagePicture& want = c.pictures[i];
        EXPECT_TRUE(test::hasChecksum(images[i], want.checksum,
                                      std::string("HeadPictures.") + c.state.name + "." + std::to_string(want.width)
                                          + "x" + std::to_string(want.height) + "x" + std::to_string(want.samples)));
    }
}

// A hash alone does not show what changed: a failed check leaves the picture it got in the
// test program's build folder, named by both checksums, and never in the source tree.
TEST(PictureChecks, AFailedCheckLeavesThePictureItGotInTheBuildFolder)
{
    const platform::Image image(3, 2);
    const std::uint64_t got = test::imageChecksum(image);
    EXPECT_TRUE(test::hasChecksum(image, got, "PictureChecks.same"));

    const testing::AssertionResult result = test::hasChecksum(image, 1, "PictureChecks.blank");
    EXPECT_FALSE(result);
    char name[96];
    std::snprintf(name, sizeof name, "PictureChecks.blank.expected-0000000000000001.got-%016llx.png",
                  static_cast<unsigned long long>(got));
    const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "output" / name;
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << result.message();
    EXPECT_NE(std::string(result.message()).find(file.string()), std::string::npos) << result.message();
    std::filesystem::remove(file);
}

// The stage card at ratio 1 and 2 (344 x 196 points), and the player's square stage.
std::vector<StagePicture> sizes(std::uint64_t one1, std::uint64_t one4, std::uint64_t two1, std::uint64_t square4)
{
    return {{344, 196, 1, one1}, {344, 196, 4, one4}, {688, 392, 1, two1}, {320, 320, 4, square4}};
}

INSTANTIATE_TEST_SUITE_P(
    States, HeadPictures,
    ::testing::Values(
        StageCase{{"uprightLevel", HeadPose::zero(), HeadTint::upright, false, false, 0},
                  sizes(0xc4149d8faa195023, 0x2f223d8590e7eef6, 0x890a0c303596add7, 0xe9b12fb47d00c9d1)},
        StageCase{{"driftingTurned", HeadPose{-9.5, 3.2, 12.25, 0, 0, std::nullopt}, HeadTint::drifting, false, false,
                   0.3},
                  sizes(0x6f818ba48c82cce3, 0x8a74f1d6ee067639, 0x94186a654b40f216, 0x50d70c93b50cf91a)},
        StageCase{{"slouchingDark", HeadPose{-31, -6, -8, 0.4, 0.2, std::nullopt}, HeadTint::slouching, false, true,
                   -0.2},
                  sizes(0xcbc93c574d214dca, 0x7e12df6bbad3e662, 0x87af8add4a1bf380, 0xbffc783396101cdf)},
        StageCase{{"pausedFaded", HeadPose::zero(), HeadTint::idle, true, false, 0},
                  sizes(0xe04e30eb8ec35d8b, 0x593913a89c152808, 0xb65f2c7cfbef3bb7, 0x8b64ba6ed9702dbd)},
        StageCase{{"shoulderRoll", HeadPose{5, 0, 40, 0, 0, 1.3}, HeadTint::upright, false, true, 0.6},
                  sizes(0x78bf72dba84f1829, 0x83a5c5bff25bbce9, 0x6e00868ccba77235, 0x15a03fa3f08217a4)}),
    [](const ::testing::TestParamInfo<StageCase>& info) { return info.param.state.name; });

} // namespace
} // namespace nulva
