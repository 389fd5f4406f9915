#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/statusitem/StatusHeadRendering.h"
#include "exercises/HeadPose.h"
#include "exercises/HeadRig.h"
#include "platform/scene/Color.h"
#include "platform/scene/Image.h"
#include "platform/scene/SceneRenderer.h"

namespace nulva {

// The tray picture: the coach head in profile, drawn off screen and clipped to a disc, inside
// a ring whose arc shows how far the user slouches. Owns its own rig. Renders on every call of
// render; recompose draws only the ring around the head drawn last. Deciding when is the
// status item's job. Main thread only.
class StatusHeadRenderer final : public StatusHeadRendering {
public:
    using Look = StatusHeadLook;

    // Side of the picture in points.
    static constexpr double pointSize = 28;
    static constexpr double faintOpacity = 0.45;

    static platform::Color green();
    static platform::Color amber();
    static platform::Color red();
    static platform::Color trackColor();
    // The rim of the faded states.
    static platform::Color greyRim();
    // The disc behind the head, and all of it when there is no head.
    static platform::Color mint();

    // renderScale is pixels per point (the status item uses 3: 84 × 84 pixels).
    explicit StatusHeadRenderer(double renderScale);
    StatusHeadRenderer(const StatusHeadRenderer&) = delete;
    StatusHeadRenderer& operator=(const StatusHeadRenderer&) = delete;

    // Poses the head without animation and draws the picture; sRGB, premultiplied alpha. The
    // reference stays valid until the next call.
    const platform::Image& render(const HeadPose& pose, const Look& look) override;
    const platform::Image& recompose(const Look& look) override;

    // The arc colour for a fill: green, then towards amber, then towards red.
    static platform::Color tint(double fill);

    double renderScale() const override { return m_renderScale; }
    // Camera yaw = facing: the turn is facing less the profile preset.
    void followFacing(double facing) override;
    int pixelSize() const { return m_pixelSize; }
    // False when the head model did not load: the picture is then the mint disc alone.
    bool hasHead() const { return m_hasHead; }
    // The status item turns the camera with the shared coach facing.
    HeadRig& rig() { return m_rig; }

private:
    void compose(const platform::Image* snapshot, const Look& look);

    double m_renderScale;
    int m_pixelSize;
    HeadRig m_rig;
    platform::SceneRenderer m_renderer;
    bool m_hasHead;
    // The last render's head: the renderer's own picture, which lasts until its next snapshot.
    const platform::Image* m_snapshot = nullptr;
    std::optional<bool> m_renderedFaded;
    // What each pixel's place alone decides, worked out once: how much of it the disc and the
    // ring cover, its distance from the ring's middle, and whether the arc can touch it.
    struct PixelPlace {
        double disc;
        double ring;
        double ringDistance;
        bool band;
    };
    std::vector<PixelPlace> m_places;
    // Per pixel of the ring band, in row order: its angle clockwise from twelve o'clock and its
    // distance from the arc's start.
    std::vector<double> m_bandAngles;
    std::vector<double> m_bandStartDistances;
    // A head pixel's bytes inside the disc and off the ring, by snapshot byte, at the opacity
    // they were made for.
    std::array<std::uint8_t, 256> m_insideBytes{};
    double m_insideOpacity = -1;
    platform::Image m_image;
};

} // namespace nulva
