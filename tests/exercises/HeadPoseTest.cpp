/*
 * Pins down when two head poses count as close: the angles against the given tolerance, tuck and
 * lift against a much finer one, and the shoulder roll by equality. The table changes one field at
 * a time from a common base.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "exercises/HeadPose.h"

namespace nulva {
namespace {

struct CloseCase {
    std::string name;
    HeadPose other;
    bool close;
};

class HeadPoseIsClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(HeadPoseIsClose, WithinTolerancePointTwo)
{
    // Yaw 0, so that the differences below are the very numbers written.
    const HeadPose base{10, -5, 0, 0.5, 0.2, std::nullopt};
    EXPECT_EQ(base.isClose(GetParam().other, 0.2), GetParam().close);
    // Asked both ways, because closeness must not depend on which pose is the reference.
    EXPECT_EQ(GetParam().other.isClose(base, 0.2), GetParam().close);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadPoseIsClose,
    ::testing::Values(CloseCase{"same", {10, -5, 0, 0.5, 0.2, std::nullopt}, true},
                      CloseCase{"yawJustInside", {10, -5, 0.19, 0.5, 0.2, std::nullopt}, true},
                      CloseCase{"yawOnTheTolerance", {10, -5, 0.2, 0.5, 0.2, std::nullopt}, false},
                      CloseCase{"pitchOut", {9.75, -5, 0, 0.5, 0.2, std::nullopt}, false},
                      CloseCase{"rollOut", {10, -4.79, 0, 0.5, 0.2, std::nullopt}, false},
                      CloseCase{"tuckInside", {10, -5, 0, 0.509, 0.2, std::nullopt}, true},
                      CloseCase{"tuckOut", {10, -5, 0, 0.511, 0.2, std::nullopt}, false},
                      CloseCase{"liftOut", {10, -5, 0, 0.5, 0.189, std::nullopt}, false},
                      CloseCase{"rollPresentOnOneSide", {10, -5, 0, 0.5, 0.2, 0.0}, false}),
    [](const auto& info) { return info.param.name; });

TEST(HeadPose, ShoulderRollsMustBeEqual)
{
    HeadPose a;
    a.shoulderRoll = 1.0;
    HeadPose b = a;
    EXPECT_TRUE(a.isClose(b, 0.2));
    b.shoulderRoll = 1.0001;
    EXPECT_FALSE(a.isClose(b, 0.2));
    EXPECT_EQ(HeadPose::zero(), HeadPose{});
    EXPECT_FALSE(HeadPose::zero().shoulderRoll);
}

} // namespace
} // namespace nulva
