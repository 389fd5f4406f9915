// The head's pictures, byte for byte: what the popover's stage shows for a table of states,
// at the stage card's size at device-pixel ratio 1 and 2, with one sample a pixel (moving) and
// four (still). The checksums were taken from the renderer before it was made faster, and
// again when the glow came to fade out inside the picture; a change of any pixel fails here.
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
void stageState(HeadRig& rig, const StageState& state, double now)
{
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
    rig.scene().update(now);
}

std::vector<platform::Image> drawStage(const StageState& state, const std::vector<StagePicture>& pictures)
{
    platform::VirtualRunLoop loop;
    test::ScopedBundle bundle{test::buildResources()};
    HeadRig rig(HeadFraming::figure);
    stageState(rig, state, loop.uptime());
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

std::vector<StageCase> allStates()
{
    return {
        StageCase{{"uprightLevel", HeadPose::zero(), HeadTint::upright, false, false, 0},
                  sizes(0xd4b7de11e5692065, 0x3a76e08cbc64cf55, 0xf466ef7a96d3d234, 0xa35987a399c5442c)},
        StageCase{{"driftingTurned", HeadPose{-9.5, 3.2, 12.25, 0, 0, std::nullopt}, HeadTint::drifting, false, false,
                   0.3},
                  sizes(0x7c1d7e319f79ac47, 0x560660ee51915a2e, 0xa36d8f773c5742cc, 0x9544746e327cb2bd)},
        StageCase{{"slouchingDark", HeadPose{-31, -6, -8, 0.4, 0.2, std::nullopt}, HeadTint::slouching, false, true,
                   -0.2},
                  sizes(0xe80f82c82c2c523c, 0xd8f113a30640a5e5, 0x80ba4c4bdb1167bb, 0xc3c70f85858fe12a)},
        StageCase{{"pausedFaded", HeadPose::zero(), HeadTint::idle, true, false, 0},
                  sizes(0xd21664d6c84ff76a, 0xb7c4f2379ad61e26, 0xb1e5737021d48278, 0xf1d5e03b07efe037)},
        StageCase{{"shoulderRoll", HeadPose{5, 0, 40, 0, 0, 1.3}, HeadTint::upright, false, true, 0.6},
                  sizes(0xb1e984aaeb525e20, 0x039c9abb001b4c4a, 0x848f9be3d0823bee, 0x49ad658b8f002778)}};
}

INSTANTIATE_TEST_SUITE_P(States, HeadPictures, ::testing::ValuesIn(allStates()),
                         [](const ::testing::TestParamInfo<StageCase>& info) { return info.param.state.name; });

// The renderer keeps what it worked out for one picture to draw the next. One rig and one
// renderer, at each size, walk through the states there and back, each state drawn first in
// another pose (the body kept, the head moved) or in the other appearance (every corner in its
// place, the light changed), then as it is: each picture is a fresh one's.
TEST(HeadPicturesKept, AKeptRendererDrawsEachStateAsAFreshOne)
{
    platform::VirtualRunLoop loop;
    test::ScopedBundle bundle{test::buildResources()};
    HeadRig rig(HeadFraming::figure);
    platform::SceneRenderer renderer(&rig.scene(), rig.camera());
    const std::vector<StageCase> states = allStates();
    std::vector<StageCase> walk = states;
    walk.insert(walk.end(), states.rbegin(), states.rend());
    const HeadPose elsewhere{12, -4, -25, 0, 0, std::nullopt};
    for (std::size_t size = 0; size < walk.front().pictures.size(); ++size) {
        for (std::size_t i = 0; i < walk.size(); ++i) {
            const StageCase& c = walk[i];
            const StagePicture& want = c.pictures[size];
            StageState before = c.state;
            if (i % 2)
                before.dark = !before.dark;
            else
                before.pose = elsewhere;
            stageState(rig, before, loop.uptime());
            renderer.snapshot(loop.uptime(), want.width, want.height, want.samples);
            stageState(rig, c.state, loop.uptime());
            const platform::Image& image = renderer.snapshot(loop.uptime(), want.width, want.height, want.samples);
            EXPECT_TRUE(test::hasChecksum(image, want.checksum,
                                          std::string("HeadPicturesKept.") + c.state.name + "."
                                              + std::to_string(want.width) + "x" + std::to_string(want.height) + "x"
                                              + std::to_string(want.samples)));
        }
    }
}

} // namespace
} // namespace nulva
