#pragma once

#include <cstdint>
#include <memory>

#include <QImage>
#include <QWidget>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"
#include "platform/scene/SceneRenderer.h"

namespace platform {

class Scene;
class Node;

// Shows a scene through a camera node. It draws at the widget's size times the device pixel
// ratio when something changed and, while actions or glides run, at most 30 times a second
// (fewer when a subclass says its scene moves slowly, or that a frame may wait); never while
// hidden or not exposed.
class SceneView : public QWidget {
    Q_OBJECT
public:
    static constexpr double frameInterval = 1.0 / 30.0;

    explicit SceneView(QWidget* parent = nullptr);
    ~SceneView() override;

    void setScene(Scene* scene, std::shared_ptr<const Node> pointOfView);
    Scene* scene() const { return m_scene; }
    void setSamples(int samples);

    // Frames drawn so far.
    std::uint64_t frameCount() const { return m_frames; }
    const Image& lastFrame() const { return m_lastFrame ? *m_lastFrame : m_noFrame; }

protected:
    // The wait from one frame to the next while something moves; frameInterval unless a
    // subclass knows its scene moves slowly enough for fewer frames.
    virtual double frameIntervalAt(double now) const;
    // A frame was drawn at scene time now (shownFrame() holds it), before the next is planned.
    virtual void frameRendered(double now);
    // Samples per pixel of the next frame: those set, unless a subclass draws a moving scene
    // more cheaply.
    virtual int frameSamples() const;
    // Whether the frame due at now may be left out (the scene is updated to now): none is by
    // default. A frame that the view's size, samples or scene made due is never asked about.
    virtual bool frameCanWait(double now);
    // How far the scene's meshes moved on the screen since the last frame, in device pixels
    // (SceneRenderer::movement), at scene time now.
    double movementSinceFrame(double now);
    // Scene time of the last frame drawn.
    double lastFrameTime() const { return m_lastRender; }
    // The last frame drawn, at the widget's device-pixel ratio; null before the first.
    const QImage& shownFrame() const { return m_shown; }

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool canDraw() const;
    void requestFrame();
    void renderFrame();

    Scene* m_scene = nullptr;
    SceneRenderer m_renderer;
    int m_samples = 4;
    // The renderer's own picture, which lasts until its next snapshot: only frames take one.
    const Image* m_lastFrame = nullptr;
    Image m_noFrame;
    QImage m_shown;
    std::uint64_t m_frames = 0;
    std::uint64_t m_drawnRevision = ~std::uint64_t(0);
    SceneRenderer::Footprint m_drawnFootprint;
    SceneRenderer::Footprint m_footprint;
    double m_lastRender = -1e9;
    QObject* m_watchedWindow = nullptr;
    TimerToken m_timer;
    std::uint64_t m_listener = 0;
    Lifetime m_lifetime;
};

} // namespace platform
