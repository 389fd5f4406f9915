#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "platform/scene/Color.h"

namespace platform {

// What is behind the scene: nothing (transparent), a flat colour, or a flat colour with a
// radial glow over it. The glow is laid out in the unit square of the picture (x right, y
// down), so a picture that is not square stretches it, and it is blended on sRGB values.
struct SceneBackground {
    enum class Kind {
        none,
        color,
        radialGlow,
    };

    struct GlowStop {
        float location = 0;
        float alpha = 0;
        bool operator==(const GlowStop&) const = default;
    };

    Kind kind = Kind::none;
    Color color = Color::clear();
    Color glowColor = Color::clear();
    glm::vec2 glowCenter{0.5f, 0.5f};
    float glowRadius = 0.5f;
    std::vector<GlowStop> glowStops;

    static SceneBackground none() { return {}; }
    static SceneBackground flat(Color color);
    static SceneBackground radialGlow(Color base, Color glow, glm::vec2 center, float radius,
                                      std::vector<GlowStop> stops);

    bool hasContents() const { return kind != Kind::none; }
    // sRGB colour with alpha at a point of the unit square.
    Color colorAt(glm::vec2 point) const;

    bool operator==(const SceneBackground&) const = default;
};

} // namespace platform
