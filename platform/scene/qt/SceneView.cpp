/*
 * Renders frames on run-loop timers, while paintEvent() only draws the last picture. Scene
 * changes, shows, resizes and exposure lead to requestFrame(), which adds no timer while one is
 * pending; renderFrame() advances the scene, decides whether it may skip, renders, and plans the
 * next frame while the scene animates. m_drawnRevision holds the scene revision last drawn, or all
 * ones to force a frame.
 */
#include "platform/scene/qt/SceneView.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QPainter>
#include <QWindow>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneChanges.h"

namespace platform {

SceneView::SceneView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_listener = SceneChanges::addListener(m_lifetime.whileAlive([this] {
        if (SceneChanges::revision() != m_drawnRevision)
            requestFrame();
    }));
}

SceneView::~SceneView()
{
    // The listener and timer callbacks capture this, so their lifetime ends before anything else
    // is taken down.
    m_lifetime.end();
    SceneChanges::removeListener(m_listener);
}

void SceneView::setScene(Scene* scene, std::shared_ptr<const Node> pointOfView)
{
    m_scene = scene;
    m_renderer.setScene(scene);
    m_renderer.setPointOfView(std::move(pointOfView));
    m_drawnRevision = ~std::uint64_t(0);
    requestFrame();
}

void SceneView::setSamples(int samples)
{
    m_samples = samples;
    m_drawnRevision = ~std::uint64_t(0);
    requestFrame();
}

bool SceneView::canDraw() const
{
    if (!m_scene || !isVisible() || width() <= 0 || height() <= 0)
        return false;
    const QWindow* handle = window()->windowHandle();
    return handle && handle->isExposed();
}

void SceneView::requestFrame()
{
    // A pending frame reads the scene when it runs, so it also covers this request.
    if (!canDraw() || m_timer.isActive())
        return;
    RunLoop& loop = RunLoop::main();
    // Waits out the rest of the interval: 10 ms after a frame, at 30 a second, about 23 ms remain.
    // The initial m_lastRender of -1e9 gives a wait of 0 for the first frame.
    const double wait = std::max(0.0, m_lastRender + frameIntervalAt(loop.uptime()) - loop.uptime());
    m_timer = loop.postAfter(wait, m_lifetime.whileAlive([this] { renderFrame(); }));
}

void SceneView::renderFrame()
{
    // The timer has fired; without this reset requestFrame() could take it for a pending one.
    m_timer = TimerToken();
    if (!canDraw())
        return;
    const double now = RunLoop::main().uptime();
    m_scene->update(now);
    const double ratio = devicePixelRatioF();
    const int pixelWidth = std::max(1, int(std::lround(width() * ratio)));
    const int pixelHeight = std::max(1, int(std::lround(height() * ratio)));
    // A forced frame or a new pixel size must be drawn, whatever frameCanWait() would say.
    const bool due = m_drawnRevision == ~std::uint64_t(0) || pixelWidth != lastFrame().width()
        || pixelHeight != lastFrame().height();
    // Only a scene that is still animating may skip, so its resting state gets drawn.
    if (!due && m_scene->isAnimating(now) && frameCanWait(now)) {
        // Looked at again when the next frame would come.
        m_timer = RunLoop::main().postAfter(frameIntervalAt(now), m_lifetime.whileAlive([this] { renderFrame(); }));
        return;
    }
    m_lastFrame = &m_renderer.snapshot(now, pixelWidth, pixelHeight, frameSamples());
    m_renderer.footprint(now, pixelWidth, pixelHeight, m_drawnFootprint);
    // This QImage wraps the renderer's pixels without copying them. The next snapshot ends their
    // validity, so m_shown has to be replaced after each one, before any painting.
    m_shown = QImage(m_lastFrame->data(), m_lastFrame->width(), m_lastFrame->height(), m_lastFrame->bytesPerLine(),
                     QImage::Format_RGBA8888_Premultiplied);
    m_shown.setDevicePixelRatio(ratio);
    m_lastRender = now;
    // Read after update(), so revisions that it caused count as drawn.
    m_drawnRevision = SceneChanges::revision();
    ++m_frames;
    frameRendered(now);
    update();
    if (m_scene->isAnimating(now)) {
        m_timer = RunLoop::main().postAfter(frameIntervalAt(now), m_lifetime.whileAlive([this] { renderFrame(); }));
    }
}

double SceneView::frameIntervalAt(double) const
{
    return frameInterval;
}

void SceneView::frameRendered(double)
{
}

int SceneView::frameSamples() const
{
    return m_samples;
}

bool SceneView::frameCanWait(double)
{
    return false;
}

double SceneView::movementSinceFrame(double now)
{
    // Uses the size of the last frame, not the widget's present one, so that both footprints are
    // in the same pixels.
    m_renderer.footprint(now, m_drawnFootprint.width, m_drawnFootprint.height, m_footprint);
    return SceneRenderer::movement(m_drawnFootprint, m_footprint);
}

void SceneView::paintEvent(QPaintEvent*)
{
    if (m_shown.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(rect(), m_shown);
}

void SceneView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // canDraw() depends on the top-level window's exposure, and its handle may not exist before
    // the widget is shown, so the filter is installed here.
    if (QWindow* handle = window()->windowHandle(); handle && handle != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        handle->installEventFilter(this);
        m_watchedWindow = handle;
    }
    m_drawnRevision = ~std::uint64_t(0);
    requestFrame();
}

void SceneView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // showEvent() forces a new frame, so dropping the pending one loses nothing.
    m_timer.cancel();
}

void SceneView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_drawnRevision = ~std::uint64_t(0);
    requestFrame();
}

bool SceneView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Expose) {
        // Runs after the window has taken the new exposure state.
        RunLoop::main().post(m_lifetime.whileAlive([this] {
            if (canDraw())
                requestFrame();
            else
                m_timer.cancel();
        }));
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace platform
