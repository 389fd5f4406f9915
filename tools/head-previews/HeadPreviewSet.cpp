/*
 * Renders a fixed set of named pictures of the head: 6 of the figure, 4 at menu-bar size and 12 of
 * single poses, 22 in all. Each picture gets a rig of its own, so no view, tint or pose carries
 * over to the next. A rig is always given its view and its camera first, then its looks and, where
 * needed, a pose, and the snapshot comes last.
 */
#include "tools/head-previews/HeadPreviewSet.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "exercises/HeadRig.h"
#include "platform/scene/SceneRenderer.h"
#include "platform/scene/Transaction.h"

namespace nulva {

namespace {

// The player's stage, the largest view of the figure.
constexpr int stageWidth = 328;
constexpr int stageHeight = 256;
constexpr int menuBarSize = 84;

// The image is returned by value, so it outlasts both the renderer and the rig it was taken from.
platform::Image snapshot(HeadRig& rig, int width, int height)
{
    platform::SceneRenderer renderer(&rig.scene(), rig.camera());
    return renderer.snapshot(platform::sceneTime(), width, height, 4);
}

void pose(HeadRig& rig, const HeadPose& pose)
{
    // Lives to the end of the function, so head and shoulders both change under a transaction of
    // zero length. The snapshot that follows then shows the finished pose and not a step on the
    // way to it.
    platform::Transaction immediate(0);
    rig.live().apply(pose);
    rig.live().applyShoulders(pose);
}

} // namespace

std::vector<HeadPreview> renderHeadPreviews()
{
    std::vector<HeadPreview> previews;
    for (const bool dark : {false, true}) {
        for (const HeadCamera camera : {HeadCamera::profile, HeadCamera::threeQuarter, HeadCamera::front}) {
            HeadRig rig(HeadFraming::figure);
            rig.setView(camera);
            rig.placeCamera();
            rig.setTint(HeadTint::upright, dark, false, false);
            rig.setBackdrop(HeadBackdrop::background, dark);
            // The name joins figure, the camera's name and the appearance, so the two loops give
            // six different names.
            previews.push_back({std::string("figure-") + cameraName(camera) + (dark ? "-dark" : "-light"),
                                snapshot(rig, stageWidth, stageHeight)});
        }
    }

    // The menu-bar head, set up the way the status item does it (profile), and the same
    // framing from the other two viewpoints.
    struct Small {
        const char* name;
        HeadCamera camera;
        bool faded;
    };
    const Small smalls[] = {{"menubar", HeadCamera::profile, false},
                            {"menubar-faded", HeadCamera::profile, true},
                            {"menubar-threeQuarter", HeadCamera::threeQuarter, false},
                            {"menubar-front", HeadCamera::front, false}};
    for (const auto& small : smalls) {
        HeadRig rig(HeadFraming::head);
        rig.setView(small.camera);
        rig.placeCamera();
        rig.setBackdrop(HeadBackdrop::menuBar, false);
        // Only these small pictures switch breathing off.
        rig.setBreathing(false);
        rig.setTint(HeadTint::upright, false, small.faded, false);
        pose(rig, HeadPose::zero());
        previews.push_back({small.name, snapshot(rig, menuBarSize, menuBarSize)});
    }

    struct Extreme {
        const char* name;
        HeadPose pose;
        HeadCamera camera;
    };
    // The two roll poses set shoulderRoll alone: a quarter turn, pi / 2, for the top and 0 for the
    // front.
    HeadPose roll;
    roll.shoulderRoll = std::numbers::pi / 2;
    HeadPose rollForward;
    rollForward.shoulderRoll = 0.0;
    // The values go by position, so this table depends on the order of HeadPose's fields. The
    // first is down (negative) or up, the second tilts left (positive) or right, the third turns
    // left (positive) or right, then come tuck and raised shoulders. So {-50, -40, 70} looks down,
    // tilts right and turns left.
    const Extreme extremes[] = {
        {"pose-down", {-50, 0, 0, 0, 0, {}}, HeadCamera::profile},
        {"pose-up", {25, 0, 0, 0, 0, {}}, HeadCamera::profile},
        {"pose-tilt-left", {0, 40, 0, 0, 0, {}}, HeadCamera::front},
        {"pose-tilt-right", {0, -40, 0, 0, 0, {}}, HeadCamera::front},
        {"pose-turn-left", {0, 0, 70, 0, 0, {}}, HeadCamera::threeQuarter},
        {"pose-turn-right", {0, 0, -70, 0, 0, {}}, HeadCamera::threeQuarter},
        {"pose-tuck", {0, 0, 0, 1, 0, {}}, HeadCamera::profile},
        {"pose-shoulders-up", {0, 0, 0, 0, 1, {}}, HeadCamera::front},
        {"pose-shoulders-roll-top", roll, HeadCamera::threeQuarter},
        {"pose-shoulders-roll-forward", rollForward, HeadCamera::profile},
        {"pose-down-turned-tilted", {-50, -40, 70, 0, 0, {}}, HeadCamera::threeQuarter},
        {"pose-diagonal", {-20, 0, 30, 0, 0, {}}, HeadCamera::profile},
    };
    for (const auto& extreme : extremes) {
        HeadRig rig(HeadFraming::figure);
        rig.setView(extreme.camera);
        rig.placeCamera();
        // These are light only and set no backdrop, unlike the two groups above.
        rig.setTint(HeadTint::upright, false, false, false);
        pose(rig, extreme.pose);
        previews.push_back({extreme.name, snapshot(rig, stageWidth, stageHeight)});
    }
    return previews;
}

} // namespace nulva
