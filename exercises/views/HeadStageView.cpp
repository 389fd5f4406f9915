/*
 * Shows a head in a rendered scene, lets the user turn it by dragging, and spends fewer frames on
 * it while it is still. A HeadStage goes through m_applier to the rig. After a frame,
 * frameRendered() notes in m_headMoves whether the head is moving and shapes the frame into
 * m_shaped, which paintEvent draws. The frame methods base their interval, samples and waiting on
 * that note, and quicken() overrides the interval briefly after a change.
 */
#include "exercises/views/HeadStageView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtEndian>

#include "exercises/views/HiddenFromAccessibility.h"
#include "platform/foundation/RunLoop.h"
#include "platform/scene/Node.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

// Long enough for the next frame to come at once; the frames after it follow the head.
constexpr double quickSeconds = 0.05;

QColor toQColor(const platform::Color& color)
{
    return QColor::fromRgbF(color.r, color.g, color.b, color.a);
}

// A node or material of the head gliding to a new value (a pose or a fade). Actions are left
// out: the demonstration's shows in its pose, and it may only be waiting.
bool glides(const platform::Node& node, double now)
{
    // A node with actions is passed over, but its children are still searched.
    if (!node.hasActions() && node.isAnimating(now))
        return true;
    for (const auto& child : node.children()) {
        if (glides(*child, now))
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
    // Done in the destructor's body, while the rig the applier works on still exists; members are
    // destroyed after it.
    m_applier.dismantle();
}

void HeadStageView::setStage(const HeadStage& stage)
{
    // Compared before m_stage is overwritten. An equal stage is still applied but does not hurry
    // the next frame.
    const bool changed = stage != m_stage;
    m_stage = stage;
    // Also an equal stage: Reduce Motion may have changed.
    m_applier.update(m_stage, Theme::isDark(this), AccessibilityOptions::shared().reduceMotion.value(), false);
    if (changed)
        quicken();
}

void HeadStageView::setUnderlay(std::optional<ThemeColor> role)
{
    m_underlay = role;
    // With an underlay the corners are filled too, so Qt need not paint what lies behind. Without
    // one the parent has to show through the round corners, and the attribute must be off.
    setAttribute(Qt::WA_OpaquePaintEvent, role.has_value());
    update();
}

void HeadStageView::apply(bool force)
{
    // Reduce Motion and the appearance are read at each application.
    m_applier.update(m_stage, Theme::isDark(this), AccessibilityOptions::shared().reduceMotion.value(), force);
    quicken();
}

void HeadStageView::quicken()
{
    // A change at uptime 10.00 keeps frameIntervalAt() at the short interval until 10.05, even if
    // the head was still before. Without a main run loop there is no clock to read and the period
    // is left out.
    if (platform::RunLoop::hasMain())
        m_quickUntil = platform::RunLoop::main().uptime() + quickSeconds;
}

int HeadStageView::frameSamples() const
{
    return m_headMoves ? movingSamples : m_samples;
}

bool HeadStageView::frameCanWait(double now)
{
    const platform::Node& head = *m_rig.live().root();
    // A frame is put off only while the head is known to move and has moved too little to see.
    // Once stillFrameInterval has passed since the last frame it is drawn anyway, so a very slow
    // movement cannot wait for ever.
    if (!m_headMoves || !(head.hasActions() || glides(head, now)) || now - lastFrameTime() >= stillFrameInterval)
        return false;
    return movementSinceFrame(now) < leastVisibleMovement;
}

double HeadStageView::frameIntervalAt(double now) const
{
    if (now < m_quickUntil)
        return frameInterval;
    return m_headMoves ? movingFrameInterval : stillFrameInterval;
}

void HeadStageView::frameRendered(double now)
{
    const HeadPose pose = m_rig.live().lastPose();
    // The pose catches movement made by actions, which glides() leaves out. When a movement ends,
    // the first frame with an unchanged pose and no glide clears the flag, and the pacing and
    // samples return to those of a still head.
    m_headMoves = pose != m_drawnPose || glides(*m_rig.live().root(), now);
    m_drawnPose = pose;

    const QImage& frame = shownFrame();
    // Without round corners an empty mask is passed, and shapeFrame() just reorders the bytes.
    if (m_cornerRadius <= 0) {
        shapeFrame(frame, QImage(), m_shaped);
        return;
    }
    // The mask is kept for a frame size and pixel ratio. The radius also shapes it but is not in
    // the key, so it has to stay the same for the life of the view.
    const std::pair key(frame.size(), frame.devicePixelRatio());
    shapeFrame(frame, m_mask.get(key, [&] { return cornerMask(key.first, key.second, m_cornerRadius); }), m_shaped);
}

int HeadStageView::samplesAt(qreal devicePixelRatio)
{
    // Dense pixels hide jagged edges with one sample: a ratio of 2 gives 1, a ratio of 1.25 gives
    // 4.
    return devicePixelRatio >= 1.5 ? 1 : 4;
}

void HeadStageView::followPixelRatio()
{
    const int samples = samplesAt(devicePixelRatioF());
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
    // The pixel ratio and the appearance may have changed while the view was hidden, so both are
    // caught up before the base class handles the showing.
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

QImage HeadStageView::cornerMask(QSize pixels, qreal devicePixelRatio, qreal radius)
{
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(devicePixelRatio, devicePixelRatio);
    painter.setPen(Qt::NoPen);
    // Any opaque colour: only the coverage counts.
    painter.setBrush(Theme::color(ThemeColor::background, false));
    // The path is in points and the painter scales it to pixels: 200 pixels at a ratio of 2 make a
    // path 100 wide.
    painter.drawPath(ContinuousCorners::path(QRectF(QPointF(), QSizeF(pixels) / devicePixelRatio), radius));
    painter.end();
    mask.setDevicePixelRatio(devicePixelRatio);
    return mask;
}

void HeadStageView::shapeFrame(const QImage& given, const QImage& mask, QImage& shaped)
{
    // The renderer's own format passes as it is; anything else is read through a copy.
    const QImage frame = given.format() == QImage::Format_RGBA8888_Premultiplied
        ? given
        : given.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // The caller's image is reused while size and format fit, which saves an allocation per frame.
    if (shaped.size() != frame.size() || shaped.format() != QImage::Format_ARGB32_Premultiplied)
        shaped = QImage(frame.size(), QImage::Format_ARGB32_Premultiplied);
    shaped.setDevicePixelRatio(frame.devicePixelRatio());
    // A null mask or one of another size is ignored and the frame is copied whole.
    const bool masked = mask.format() == QImage::Format_Alpha8 && mask.size() == frame.size();
    // Once per frame, so that what the window repaints over it (the puck, the dial) is a copy.
    // RGBA bytes read as one little-endian word are 0xAABBGGRR; the window wants 0xAARRGGBB.
    const int width = frame.width();
    const int height = frame.height();
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const quint32*>(frame.constScanLine(y));
        const uchar* cover = masked ? mask.constScanLine(y) : nullptr;
        auto* out = reinterpret_cast<quint32*>(shaped.scanLine(y));
        // The mask is convex: past its edges a row is whole until its other edge.
        int from = 0;
        int to = width;
        if (cover) {
            // Finds the stretch of full cover, which needs no multiplying. Covers 0, 120, 255,
            // 255, 90, 0 give from = 2 and to = 4. A row without a 255 gives from = to = width, so
            // the first loop of cut() handles it all.
            while (from < width && cover[from] != 255)
                ++from;
            while (to > from && cover[to - 1] != 255)
                --to;
        }
        for (int x = from; x < to; ++x) {
            const quint32 p = qFromLittleEndian(in[x]);
            // Alpha and green stay in place while red and blue change sides: 0x80402010 becomes
            // 0x80102040.
            out[x] = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
        }
        // Handles the pixels outside the full stretch. The colours are premultiplied, so they are
        // scaled along with alpha. Adding 127 rounds to the nearest: 200 at cover 127 gives 25527
        // / 255 = 100, where plain division would give 99. Unmasked rows have from = 0 and to =
        // width, so the null cover is not read.
        const auto cut = [&](int x) {
            const uchar* bytes = reinterpret_cast<const uchar*>(in + x);
            quint32 r = bytes[0];
            quint32 g = bytes[1];
            quint32 b = bytes[2];
            quint32 a = bytes[3];
            const quint32 c = cover[x];
            if (c != 255) {
                r = (r * c + 127) / 255;
                g = (g * c + 127) / 255;
                b = (b * c + 127) / 255;
                a = (a * c + 127) / 255;
            }
            out[x] = a << 24 | r << 16 | g << 8 | b;
        };
        for (int x = 0; x < from; ++x)
            cut(x);
        for (int x = to; x < width; ++x)
            cut(x);
    }
}

void HeadStageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    if (m_underlay) {
        // Round the corners only: the frame covers the rest.
        const QColor underlay = Theme::color(*m_underlay, this);
        // Reaches past the radius to take in the whole curve: a radius of 10 gives squares of 15.
        // Half the width and height are the limit in a small view.
        const int corner = int(std::ceil(std::min({m_cornerRadius * 1.5, width() / 2.0, height() / 2.0})));
        for (const QPoint& at : {QPoint(0, 0), QPoint(width() - corner, 0), QPoint(0, height() - corner),
                                 QPoint(width() - corner, height() - corner)})
            painter.fillRect(QRect(at, QSize(corner, corner)), underlay);
    }
    if (m_shaped.isNull()) {
        // Before the first frame: the backdrop it will be drawn on.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(HeadRig::backdropColor(m_stage.backdrop, Theme::isDark(this))));
        painter.drawPath(ContinuousCorners::path(rect(), m_cornerRadius));
        return;
    }
    // Drawn to the widget's rectangle, so after a resize the last frame is stretched until one of
    // the new size arrives.
    painter.drawImage(QRectF(rect()), m_shaped);
}

void HeadStageView::mousePressEvent(QMouseEvent* event)
{
    // Ignored events go on to the parent, so a view that cannot be turned does not swallow clicks.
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
    // Each move turns by the step since the last one: a press at 100 and moves to 104 and 110 turn
    // by 4, then 6. Without this line the second would turn by 10.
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
