/*
 * Makes the kinds of background and works out their colour at a point. The glow's factory sorts
 * the stops by location, and the lookup relies on that order to find the two stops around the
 * point before it lays the glow over the base colour.
 */
#include "platform/scene/SceneBackground.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace platform {

SceneBackground SceneBackground::flat(Color color)
{
    SceneBackground background;
    background.kind = Kind::color;
    background.color = color;
    return background;
}

SceneBackground SceneBackground::radialGlow(Color base, Color glow, glm::vec2 center, float radius,
                                            std::vector<GlowStop> stops)
{
    SceneBackground background;
    background.kind = Kind::radialGlow;
    background.color = base;
    background.glowColor = glow;
    background.glowCenter = center;
    background.glowRadius = radius;
    // Stable, so two stops at one location keep their given order. That makes a hard step
    // possible: the first ends the stretch before it, the second starts the one after.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GlowStop& a, const GlowStop& b) { return a.location < b.location; });
    background.glowStops = std::move(stops);
    return background;
}

Color SceneBackground::colorAt(glm::vec2 point) const
{
    switch (kind) {
    case Kind::none:
        return Color::clear();
    case Kind::color:
        return color;
    case Kind::radialGlow:
        break;
    }
    // The negated comparison also catches a NaN radius; the base colour is then all there is.
    if (glowStops.empty() || !(glowRadius > 0))
        return color;
    const float location = glm::length(point - glowCenter) / glowRadius;
    // Holds past the last stop, where the loop below finds nothing.
    float alpha = glowStops.back().alpha;
    if (location <= glowStops.front().location) {
        alpha = glowStops.front().alpha;
    } else {
        for (std::size_t i = 1; i < glowStops.size(); ++i) {
            if (location <= glowStops[i].location) {
                const auto& low = glowStops[i - 1];
                const auto& high = glowStops[i];
                const float span = high.location - low.location;
                // Stops at 0.2 with alpha 1 and at 0.6 with alpha 0 give, at 0.3, a quarter of the
                // way: 0.75.
                alpha = low.alpha + (high.alpha - low.alpha) * (span > 0 ? (location - low.location) / span : 1.0f);
                break;
            }
        }
    }
    // Source-over of the glow (at its own alpha times the stop's) onto the base, on sRGB values.
    const float a = std::clamp(alpha * glowColor.a, 0.0f, 1.0f);
    const float outA = a + color.a * (1 - a);
    if (outA <= 0)
        return Color::clear();
    // Colours are straight, so both are weighted by their alpha and the sum is divided by the
    // resulting one: white at a = 0.5 over opaque black gives 0.5. The test above keeps outA from
    // being zero here.
    const auto mix = [&](float glowValue, float baseValue) {
        return (glowValue * a + baseValue * color.a * (1 - a)) / outA;
    };
    return {mix(glowColor.r, color.r), mix(glowColor.g, color.g), mix(glowColor.b, color.b), outA};
}

} // namespace platform
