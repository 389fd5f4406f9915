// The coach head stays whole inside every view that shows it, in every pose it can take.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include "TestSupport.h"
#include "exercises/HeadRig.h"
#include "exercises/Routine.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Mesh.h"
#include "platform/scene/Node.h"
#include "platform/scene/Transaction.h"

namespace nulva {
namespace {

constexpr double framingPi = std::numbers::pi;
// Air the head keeps from the edges, as a share of the view's height (top) and width (sides).
constexpr double topAir = 0.04;
constexpr double sideAir = 0.04;
// The breathing body's highest point.
constexpr float breathLift = 0.03f;

// A view that shows the head, at the size its page gives it, and the viewpoints it can take.
struct FramedView {
    const char* name;
    int width;
    int height;
    std::vector<HeadCamera> cameras;
    // A turnable stage can be dragged round to either end of the camera's swing.
    bool turnable;
};

const std::vector<FramedView>& framedViews()
{
    using enum HeadCamera;
    static const std::vector<FramedView> views = {
        {"popover stage card", 320, 196, {profile}, true},
        {"player", 328, 256, {profile, threeQuarter, front}, true},
        {"finished summary", 328, 256, {threeQuarter}, true},
        {"posture preview", 150, 120, {profile}, false},
        {"sensitivity demo", 200, 140, {profile}, false},
        {"welcome head", 240, 190, {profile}, false},
        {"calibration head", 240, 124, {profile}, false},
    };
    return views;
}

struct NamedPose {
    std::string name;
    HeadPose pose;
};

// The mirror's whole range (its corners and ends), which also holds every pose of the
// onboarding, the settings previews and the demo wearer, and the poses the coach
// demonstrates in each step of the routine, to either side.
std::vector<NamedPose> reachablePoses()
{
    std::vector<NamedPose> poses{{"rest", HeadPose::zero()}};
    for (const double pitch : {-50.0, 0.0, 25.0}) {
        for (const double roll : {-40.0, 0.0, 40.0}) {
            for (const double yaw : {-70.0, 0.0, 70.0}) {
                char name[64];
                std::snprintf(name, sizeof name, "mirror pitch %g roll %g yaw %g", pitch, roll, yaw);
                poses.push_back({name, HeadPose{pitch, roll, yaw, 0, 0, {}}});
            }
        }
    }
    for (const Exercise& exercise : Routine::neckBreak().exercises) {
        for (const ExerciseStep& step : exercise.steps) {
            for (const double side : {1.0, -1.0}) {
                for (const CoachMove& move : step.demoMoves(exercise.demo, side)) {
                    const bool known = std::any_of(poses.begin(), poses.end(),
                                                   [&move](const NamedPose& p) { return p.pose == move.pose; });
                    if (!known)
                        poses.push_back({exercise.id + " " + step.target.description(), move.pose});
                }
            }
        }
    }
    return poses;
}

// The head's vertices (the head joint and everything it carries, the pods included) where a
// pose puts them in the scene, the body at the top of a breath.
std::vector<glm::vec3> headVertices(HeadRig& rig, const HeadPose& pose)
{
    platform::Transaction immediate(0);
    rig.body()->setPosition({0, breathLift, 0});
    rig.live().apply(pose);
    rig.live().applyShoulders(pose);
    std::vector<glm::vec3> points;
    const std::function<void(const platform::Node&)> collect = [&](const platform::Node& node) {
        if (node.geometry()) {
            const glm::mat4 world = node.worldTransform();
            for (const auto& element : node.geometry()->elements()) {
                for (const glm::vec3& p : element.mesh->positions())
                    points.emplace_back(world * glm::vec4(p, 1));
            }
        }
        for (const auto& child : node.children())
            collect(*child);
    };
    const auto head = rig.live().root()->childNode("n11");
    if (head)
        collect(*head);
    return points;
}

struct Bounds {
    double left = 1e9;
    double top = 1e9;
    double right = -1e9;
    double bottom = -1e9;
};

// Where the points land in a picture of the view's size, through the rig's camera.
Bounds projected(const HeadRig& rig, const std::vector<glm::vec3>& points, int width, int height)
{
    const glm::mat4 viewProjection =
        rig.camera()->camera()->projection(float(width) / float(height)) * glm::inverse(rig.camera()->worldTransform());
    Bounds bounds;
    for (const glm::vec3& point : points) {
        const glm::vec4 clip = viewProjection * glm::vec4(point, 1);
        const double x = (clip.x / clip.w * 0.5 + 0.5) * width;
        const double y = (0.5 - clip.y / clip.w * 0.5) * height;
        bounds.left = std::min(bounds.left, x);
        bounds.right = std::max(bounds.right, x);
        bounds.top = std::min(bounds.top, y);
        bounds.bottom = std::max(bounds.bottom, y);
    }
    return bounds;
}

TEST(HeadFramingTest, TheHeadStaysWholeInEveryViewAndPose)
{
    test::ScopedBundle bundle(test::buildResources());
    HeadRig rig(HeadFraming::figure);
    ASSERT_TRUE(rig.live().root()->childNode("n11")) << "the model has its head";

    std::vector<std::pair<std::string, std::vector<glm::vec3>>> posed;
    for (const NamedPose& pose : reachablePoses())
        posed.emplace_back(pose.name, headVertices(rig, pose.pose));

    for (const FramedView& view : framedViews()) {
        // The pose and viewpoint nearest each edge.
        struct Worst {
            double value;
            std::string where;
        };
        Worst top{1e9, {}};
        Worst bottom{-1e9, {}};
        Worst left{1e9, {}};
        Worst right{-1e9, {}};
        for (const HeadCamera camera : view.cameras) {
            // The preset, and the two ends of a drag; placing the camera clamps the turn.
            std::vector<double> turns{0};
            if (view.turnable)
                turns.insert(turns.end(), {-framingPi, framingPi});
            for (const double turn : turns) {
                rig.setView(camera);
                rig.setTurn(turn);
                const long yaw = std::lround(rig.placeCamera() * 180 / framingPi);
                for (const auto& [name, points] : posed) {
                    const Bounds b = projected(rig, points, view.width, view.height);
                    const std::string where =
                        std::string(cameraName(camera)) + " at " + std::to_string(yaw) + "°, " + name;
                    if (b.top < top.value)
                        top = {b.top, where};
                    if (b.bottom > bottom.value)
                        bottom = {b.bottom, where};
                    if (b.left < left.value)
                        left = {b.left, where};
                    if (b.right > right.value)
                        right = {b.right, where};
                }
            }
        }
        SCOPED_TRACE(view.name);
        EXPECT_GE(top.value, topAir * view.height) << "the top of the head is cut or touches the edge: " << top.where;
        EXPECT_LE(bottom.value, view.height) << "the chin leaves the view: " << bottom.where;
        EXPECT_GE(left.value, sideAir * view.width) << left.where;
        EXPECT_LE(right.value, (1 - sideAir) * view.width) << right.where;
    }
}

} // namespace
} // namespace nulva
