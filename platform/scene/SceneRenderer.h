#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/Color.h"
#include "platform/scene/Image.h"
#include "platform/scene/Light.h"
#include "platform/scene/LightingEnvironment.h"
#include "platform/scene/SceneBackground.h"

namespace platform {

class Camera;
class Material;
class Mesh;
class Node;
class Scene;

// Draws a scene through a camera node into an Image, in software: the same bytes on every
// machine. Presentation values at the given time are drawn; hidden subtrees are skipped.
// Up to 4 samples per pixel, shaded once per pixel and triangle; lighting in linear light,
// per vertex; the picture is sRGB with premultiplied alpha. Keeps its buffers between
// calls, so drawing again at the same size allocates nothing, and keeps each mesh's projected
// and lit corners while nothing they come from changed (a head turning on a still body).
class SceneRenderer {
public:
    static constexpr int maximumSize = 4096;

    SceneRenderer() = default;
    SceneRenderer(const Scene* scene, std::shared_ptr<const Node> pointOfView);

    void setScene(const Scene* scene) { m_scene = scene; }
    const Scene* scene() const { return m_scene; }
    void setPointOfView(std::shared_ptr<const Node> node) { m_pointOfView = std::move(node); }
    const std::shared_ptr<const Node>& pointOfView() const { return m_pointOfView; }

    // The picture at scene time `time`; samples is 1 or 4 (others are rounded to those).
    // A size of 0 or above maximumSize gives an empty image. The reference stays valid until
    // the next call.
    const Image& snapshot(double time, int width, int height, int samples = 4);

    // Where a world point lands in a picture of that size (pixels, x right, y down, the
    // picture's top-left corner at 0, 0); nothing when it is behind the camera.
    std::optional<glm::vec2> projectPoint(glm::vec3 world, int width, int height, double time) const;

    // What a picture of the scene shows, in outline: where the corners of every drawn mesh's
    // bounds land (pixels, as projectPoint; NaN behind the camera), the colours of its
    // materials, and which background is drawn. Two pictures whose footprints differ only
    // by corners moved less than a pixel differ by less than a pixel.
    struct Footprint {
        int width = 0;
        int height = 0;
        std::uint64_t background = 0;
        std::vector<glm::vec2> corners;
        std::vector<Color> colours;
    };
    // The footprint at scene time `time` in a picture of that size, into out (its buffers kept).
    void footprint(double time, int width, int height, Footprint& out) const;
    // The farthest any corner moved from one footprint to the other; infinity when anything
    // else differs (size, background, colours, what is drawn) or a corner is not on screen.
    static double movement(const Footprint& from, const Footprint& to);

    struct Statistics {
        std::size_t trianglesDrawn = 0;
        // Samples inside drawn triangles, before the depth test.
        std::size_t samplesCovered = 0;
        std::size_t meshesCulled = 0;
    };
    const Statistics& statistics() const { return m_statistics; }

private:
    struct DirectionalLight {
        glm::vec3 direction; // towards the light
        glm::vec3 radiance;
    };
    struct Drawable {
        glm::mat4 world;
        const std::shared_ptr<const Mesh>* mesh;
        const Material* material;
    };
    struct ShadedVertex {
        glm::vec4 clip;
        glm::vec3 color;
    };
    struct ScreenVertex {
        double x;
        double y;
        float z;
        float invW;
        glm::vec3 color;
        std::int64_t fx; // position in 1/256 pixel
        std::int64_t fy;
    };
    struct SurfaceParameters {
        bool constant = false;
        glm::vec3 albedo{1};
        glm::vec3 diffuse{1};
        glm::vec3 f0{0.04f};
        float roughness = 0.5f;
        float alpha = 0.25f;
        float clearCoat = 0;
    };
    // One drawn mesh's corners as the last picture had them: projected (screen, outcodes,
    // front[i].clip) and lit on demand (the shaded flags), with what they were made from.
    struct MeshCorners {
        std::shared_ptr<const Mesh> mesh;
        glm::mat4 world{1};
        glm::mat4 clipFromModel{1};
        SurfaceParameters surface;
        int width = 0;
        int height = 0;
        std::uint64_t lighting = 0;
        std::vector<ShadedVertex> front;
        std::vector<ShadedVertex> back;
        std::vector<ScreenVertex> screen;
        std::vector<std::uint16_t> outcodes;
        std::vector<std::uint8_t> frontShaded;
        std::vector<std::uint8_t> backShaded;
    };

    // The point of view's camera (left as given when there is none) and its placement without scale.
    glm::mat4 cameraPlacement(double time, Camera& camera) const;
    bool prepareCamera(double time, int width, int height);
    void collect(const Node& node, const glm::mat4& parentWorld, double time);
    void prepareBackground(int width, int height);
    void noteLighting();
    void drawElement(const Drawable& drawable, MeshCorners& corners, double time);
    glm::vec3 shade(const SurfaceParameters& surface, const glm::vec3& position, const glm::vec3& normal) const;
    void drawClippedTriangle(const ShadedVertex& a, const ShadedVertex& b, const ShadedVertex& c);
    ScreenVertex toScreen(const glm::vec4& clip, const glm::vec3& color) const;
    void rasterize(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
    // The loops for a sample count known when compiled; colour(k) gives the colour of corner k
    // (0 a, 1 b, 2 c), asked for once the triangle covers a sample.
    template <int Samples, class Colour>
    void rasterizeWith(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, const Colour& colour);
    void resolve();

    const Scene* m_scene = nullptr;
    std::shared_ptr<const Node> m_pointOfView;

    Image m_image;
    Statistics m_statistics;
    int m_width = 0;
    int m_height = 0;
    int m_samples = 4;
    glm::mat4 m_view{1};
    glm::mat4 m_projection{1};
    glm::mat4 m_viewProjection{1};
    glm::vec3 m_cameraPosition{0};
    glm::vec4 m_frustum[6];
    double m_time = 0;
    bool m_cullBackFaces = true;

    std::vector<DirectionalLight> m_lights;
    std::vector<Drawable> m_drawables;
    std::vector<MeshCorners> m_corners;
    // What lit the corners: lights, eye and surroundings as last seen, and a count that
    // moves on whenever one of them changes.
    std::vector<DirectionalLight> m_litBy;
    glm::vec3 m_litFrom{0};
    std::vector<LightingEnvironment::Stop> m_litStops;
    float m_litIntensity = 0;
    std::uint64_t m_lighting = 1;
    const SrgbTables* m_srgb = nullptr; // fetched once a picture, not once a triangle
    std::vector<float> m_depth;
    std::vector<std::uint32_t> m_colors;

    SceneBackground m_backgroundKey;
    int m_backgroundWidth = 0;
    int m_backgroundHeight = 0;
    bool m_backgroundValid = false;
    std::vector<glm::vec4> m_backgroundLinear;  // premultiplied linear colour and alpha
    std::vector<std::uint32_t> m_backgroundBytes; // premultiplied sRGB8
};

} // namespace platform
