// The tray head's pictures, byte for byte, for a table of states: the head, the disc, the ring
// and the arc at scale 3 with four samples a pixel. The checksums were taken from the renderer
// before it kept the head between pictures; a change of any pixel fails here.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/statusitem/StatusHeadRenderer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "tests/support/ImageChecksum.h"

namespace nulva {
namespace {

struct TrayState {
    const char* name;
    HeadPose pose;
    double fill;
    // The grey rim of the faded states, else the ramp's tint for the fill.
    bool grey;
    bool faded;
    bool faint;
    // The coach facing the camera follows (radians), if any.
    std::optional<double> facing;
    std::uint64_t checksum;
};

void PrintTo(const TrayState& state, std::ostream* out)
{
    *out << state.name;
}

class StatusPictures : public ::testing::TestWithParam<TrayState> {
protected:
    platform::VirtualRunLoop m_loop;
    platform::Bundle m_bundle{NULVA_TEST_RESOURCES};
    platform::Bundle* m_previous = platform::Bundle::setMain(&m_bundle);
    ~StatusPictures() override { platform::Bundle::setMain(m_previous); }
};

TEST_P(StatusPictures, AreTheSameBytesAsBefore)
{
    const TrayState& s = GetParam();
    StatusHeadRenderer renderer(3);
    ASSERT_TRUE(renderer.hasHead());
    if (s.facing)
        renderer.followFacing(*s.facing);
    const StatusHeadLook look{s.fill, s.grey ? StatusHeadRenderer::greyRim() : StatusHeadRenderer::tint(s.fill),
                              s.faded, s.faint};
    const platform::Image& image = renderer.render(s.pose, look);
    EXPECT_TRUE(test::hasChecksum(image, s.checksum, std::string("StatusPictures.") + s.name));
}

std::vector<TrayState> allStates()
{
    return {
        TrayState{"uprightEmptyRing", HeadPose::zero(), 0, false, false, false, std::nullopt, 0x0ce21786d04ac635},
        TrayState{"driftingTurnedHead", HeadPose{-9.5, 3.2, 12.25, 0, 0, std::nullopt}, 0.36, false, false, false,
                  std::nullopt, 0xda997bba75562ca7},
        TrayState{"amberArc", HeadPose{-14, -2, 4, 0.3, 0.1, std::nullopt}, 0.62, false, false, false,
                  std::nullopt, 0x2877fc7a925a8cc5},
        TrayState{"fullRedRing", HeadPose{-31, -6, -8, 0, 0, std::nullopt}, 1, false, false, false, std::nullopt,
                  0x960fabfd9b2edbdd},
        TrayState{"pausedFaded", HeadPose::zero(), 0, true, true, false, std::nullopt, 0x8ee7ca4f0e766493},
        TrayState{"notConnectedFaint", HeadPose::zero(), 0, true, true, true, std::nullopt, 0x667640bb0a49d08c},
        TrayState{"draggedRound", HeadPose{-4, 1, -20, 0, 0, std::nullopt}, 0.24, false, false, false, 0.35,
                  0xd6227f4a8dbe539b}};
}

INSTANTIATE_TEST_SUITE_P(States, StatusPictures, ::testing::ValuesIn(allStates()),
                         [](const ::testing::TestParamInfo<TrayState>& info) { return info.param.name; });

// One renderer keeps what it worked out between pictures: walking through the states there and
// back, each first in another pose (the shoulders kept, the head moved), then in its own, it
// draws each as a fresh renderer does.
TEST_F(StatusPictures, AKeptRendererDrawsEachStateAsAFreshOne)
{
    StatusHeadRenderer renderer(3);
    const std::vector<TrayState> states = allStates();
    std::vector<TrayState> walk = states;
    walk.insert(walk.end(), states.rbegin(), states.rend());
    const HeadPose elsewhere{8, -3, 22, 0, 0, std::nullopt};
    for (const TrayState& s : walk) {
        // The camera stays where the last facing put it: back to a fresh rig's turn without one.
        if (s.facing) {
            renderer.followFacing(*s.facing);
        } else {
            renderer.rig().setTurn(0);
            renderer.rig().placeCamera();
        }
        const StatusHeadLook look{s.fill, s.grey ? StatusHeadRenderer::greyRim() : StatusHeadRenderer::tint(s.fill),
                                  s.faded, s.faint};
        renderer.render(elsewhere, look);
        EXPECT_TRUE(test::hasChecksum(renderer.render(s.pose, look), s.checksum,
                                      std::string("StatusPicturesKept.") + s.name));
    }
}

// A ring laid round the kept head is the picture a fresh renderer draws for that state: the
// same pose with the new look, also when the fading or the camera changed in between.
TEST(StatusPicturesKeptHead, RecomposedIsTheFreshPicture)
{
    platform::VirtualRunLoop loop;
    platform::Bundle bundle{NULVA_TEST_RESOURCES};
    platform::Bundle* previous = platform::Bundle::setMain(&bundle);
    using R = StatusHeadRenderer;
    const HeadPose pose{-12, 2.5, 6, 0.1, 0, std::nullopt};
    struct Step {
        const char* name;
        StatusHeadLook look;
        std::optional<double> facing;
    };
    const Step steps[] = {
        {"first", {0.3, R::tint(0.3), false, false}, std::nullopt},
        {"ringStep", {0.32, R::tint(0.32), false, false}, std::nullopt},
        {"empty", {0, R::tint(0), false, false}, std::nullopt},
        {"faded", {0, R::greyRim(), true, false}, std::nullopt},
        {"faint", {0, R::greyRim(), true, true}, std::nullopt},
        {"colouredAgain", {0.9, R::tint(0.9), false, false}, std::nullopt},
        {"turned", {0.5, R::tint(0.5), false, false}, 0.3},
    };
    R kept(3);
    kept.render(pose, steps[0].look);
    for (const Step& step : steps) {
        if (step.facing)
            kept.followFacing(*step.facing);
        const platform::Image recomposed = kept.recompose(step.look);
        R fresh(3);
        if (step.facing)
            fresh.followFacing(*step.facing);
        EXPECT_EQ(test::imageChecksum(recomposed), test::imageChecksum(fresh.render(pose, step.look))) << step.name;
    }
    platform::Bundle::setMain(previous);
}

} // namespace
} // namespace nulva
