#include "exercises/views/HeadStageView.h"

#include <vector>

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "exercises/views/HiddenFromAccessibility.h"
#include "platform/foundation/RunLoop.h"
#include "platform/scene/Node.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

constexpr double quickSeconds = 0.25;

QColor toQColor(const platform::Color& color)
{
    return QColor::fromRgbF(color.r, color.g, color.b, color.a);
}

bool subtreeMoves(const platform::Node& node, double now)
{
    if (node.isAnimating(now))
        return true;
    for (const auto& child : node.children()) {
        if (subtreeMoves(*child, now))
            return true;
    }
    return false;
}

} // namespace

HeadStageView::HeadStageView(const HeadStage& stage, qreal cornerRadius, bool turnable, QWidget* parent)
    : platform::SceneView(parent)
    , m_stage(stage)
    , m_cornerRadius(cornerRadius)
    , m_turnable(turnable)
    , m_rig(HeadFraming::figure)
    , m_stageRig(m_rig)
    , m_applier(m_stageRig)
{
    hideFromAccessibility("nulva::HeadStageView");
    setFocusPolicy(Qt::NoFocus);
    if (m_turnable)
        setCursor(Qt::PointingHandCursor);
    setScene(&m_rig.scene(), m_rig.camera());
    apply(true);
}

HeadStageView::~HeadStageView()
{
    m_applier.dismantle();
}

void HeadStageView::setStage(const HeadStage& stage)
{
    m_stage = stage;
    apply(false);
}

void HeadStageView::apply(bool force)
{
    // Reduce Motion and the appearance are read at each application.
    m_applier.update(m_stage, Theme::isDark(this), AccessibilityOptions::shared().reduceMotion.value(), force);
    quicken();
}

void HeadStageView::quicken()
{
    if (platform::RunLoop::hasMain())
        m_quickUntil = platform::RunLoop::main().uptime() + quickSeconds;
}

double HeadStageView::frameIntervalAt(double now) const
{
    if (now < m_quickUntil || !m_rig.breathing() || subtreeMoves(*m_rig.live().root(), now))
        return frameInterval;
    return breathingFrameInterval;
}

void HeadStageView::followPixelRatio()
{
    const int samples = devicePixelRatioF() >= 1.5 ? 1 : 4;
    if (samples == m_samples)
        return;
    m_samples = samples;
    setSamples(samples);
}

void HeadStageView::changeEvent(QEvent* event)
{
    SceneView::changeEvent(event);
    // The window took another appearance.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        && m_applier.appliedDark() != Theme::isDark(this))
        apply(false);
}

void HeadStageView::showEvent(QShowEvent* event)
{
    followPixelRatio();
    if (m_applier.appliedDark() != Theme::isDark(this))
        apply(false);
    SceneView::showEvent(event);
}

void HeadStageView::resizeEvent(QResizeEvent* event)
{
    followPixelRatio();
    SceneView::resizeEvent(event);
}

void HeadStageView::paintFrame(QPainter& painter, const QRectF& rect, const QImage& frame, qreal radius)
{
    if (radius <= 0) {
        painter.drawImage(rect, frame);
        return;
    }
    // Through a brush, so that the corners are smoothed as paths are (a clip is not).
    QBrush brush(frame);
    const qreal ratio = frame.devicePixelRatio() > 0 ? frame.devicePixelRatio() : 1;
    QTransform placement;
    placement.translate(rect.left(), rect.top());
    placement.scale(rect.width() / (frame.width() / ratio) / ratio, rect.height() / (frame.height() / ratio) / ratio);
    brush.setTransform(placement);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPath(ContinuousCorners::path(rect, radius));
}

void HeadStageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area = rect();
    if (shownFrame().isNull()) {
        // Before the first frame: the backdrop it will be drawn on.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(HeadRig::backdropColor(m_stage.backdrop, Theme::isDark(this))));
        painter.drawPath(ContinuousCorners::path(area, m_cornerRadius));
        return;
    }
    paintFrame(painter, area, shownFrame(), m_cornerRadius);
}

void HeadStageView::mousePressEvent(QMouseEvent* event)
{
    if (!m_turnable) {
        event->ignore();
        return;
    }
    m_lastX = event->position().x();
    event->accept();
}

void HeadStageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_turnable) {
        event->ignore();
        return;
    }
    event->accept();
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const double x = event->position().x();
    const double dx = x - m_lastX;
    m_lastX = x;
    if (dx == 0)
        return;
    m_applier.turnBy(dx);
    quicken();
}

void HeadStageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_turnable) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace nulva
