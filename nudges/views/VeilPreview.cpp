/*
 * Paints a small screen holding a window and a veil, whose height level() works out from the time
 * since m_start. The timer only asks for repaints; each paint reads the clock afresh, so late or
 * dropped frames make the motion coarser but not slower. updateFrames decides whether the timer
 * runs, and setSpeed, setLive, showEvent and paintEvent all go through it.
 */
#include "nudges/views/VeilPreview.h"

#include <algorithm>
#include <array>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "nudges/VeilPreviewCycle.h"
#include "platform/foundation/RunLoop.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

constexpr qreal screenRadius = 10;
constexpr qreal windowRadius = 4;
constexpr int windowInset = 12;
constexpr int windowPadding = 8;
constexpr int dotSide = 5;
constexpr int lineHeight = 5;
constexpr std::array lineWidths{170, 130, 190, 110, 150};
constexpr double bottomShade = 0.42;
constexpr double topShade = 0.28;
constexpr int barHeight = 2;
constexpr QSizeF pillSize(22, 14);
constexpr double pillOpacity = 0.78;
// About the display's rate.
constexpr int frameMilliseconds = 16;

double uptime()
{
    return platform::RunLoop::main().uptime();
}

QColor withOpacity(QColor color, double opacity)
{
    // Scales the alpha the colour already has instead of replacing it: 0.5 at opacity 0.35 becomes
    // 0.175.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

VeilPreview::VeilPreview(VeilSpeed speed, bool live, QWidget* parent)
    : QWidget(parent)
    , m_speed(speed)
    , m_live(live)
    , m_start(uptime())
{
    setFixedHeight(previewHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Qt's default coarse timer may be off by 5 % of its interval.
    m_frames.setTimerType(Qt::PreciseTimer);
    m_frames.setInterval(frameMilliseconds);
    QObject::connect(&m_frames, &QTimer::timeout, this, [this] { update(); });
    // The preview is decoration: assistive technologies skip it.
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VeilPreview::setSpeed(VeilSpeed speed)
{
    m_speed = speed;
    // Reset even when the speed is the same, so callers that don't want a restart have to compare
    // first.
    m_start = uptime();
    updateFrames();
    update();
}

void VeilPreview::setLive(bool live)
{
    if (m_live == live)
        return;
    // m_start stays as it is: live again, the cycle goes on where the clock has got to, not from
    // the bottom.
    m_live = live;
    updateFrames();
    update();
}

bool VeilPreview::animates() const
{
    // Leaves visibility out, so level() gives the moving value even while the widget is hidden;
    // updateFrames adds that test for the timer.
    return m_live && !AccessibilityOptions::shared().reduceMotion.value();
}

void VeilPreview::updateFrames()
{
    if (animates() && isVisible()) {
        // Starting a running timer begins its interval again. As each paint comes through here,
        // that would push the next frame back every time.
        if (!m_frames.isActive())
            m_frames.start();
    } else {
        m_frames.stop();
    }
}

double VeilPreview::level() const
{
    if (!animates())
        return VeilPreviewCycle::stillLevel;
    return VeilPreviewCycle::level(m_speed, uptime() - m_start);
}

QRect VeilPreview::screenRect() const
{
    // At a width of 400 the miniature is 260 wide and starts at 70; at 200 it fills the width from
    // 0.
    const int w = std::min(width(), maximumWidth);
    return QRect((width() - w) / 2, 0, w, previewHeight);
}

QSize VeilPreview::sizeHint() const
{
    return QSize(maximumWidth, previewHeight);
}

void VeilPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateFrames();
}

void VeilPreview::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_frames.stop();
}

void VeilPreview::paintEvent(QPaintEvent*)
{
    // Reduce Motion may have changed since the last frame.
    updateFrames();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF screen(screenRect());
    const QPainterPath outline = ContinuousCorners::path(screen, screenRadius);
    painter.save();
    painter.setClipPath(outline);
    painter.fillPath(outline, Theme::color(ThemeColor::inset, this));

    // A window at the top: three dots, then five lines of text.
    const QColor grey = Theme::color(ThemeColor::tertiaryText, this);
    // Adds up to 16 + 5 + 2 + 6 + 25 + 24 = 78, so the window spans 12 to 90 of the 132 rows. The
    // gaps of 2 + 6 and 6 are repeated where y is advanced below; both places have to change
    // together.
    const qreal windowHeight = windowPadding * 2 + dotSide + 2 + 6 + lineWidths.size() * lineHeight
                               + (lineWidths.size() - 1) * 6;
    const QRectF window(screen.left() + windowInset, screen.top() + windowInset, screen.width() - 2 * windowInset,
                        windowHeight);
    ContinuousCorners::paint(painter, window, windowRadius, Theme::color(ThemeColor::background, this), std::nullopt);
    painter.save();
    // Keeps long lines inside the padding: in a miniature 200 wide the window is 176 and its text
    // area 160, so the lines of 170 and 190 are cut there.
    painter.setClipRect(window.adjusted(windowPadding, 0, -windowPadding, 0));
    qreal x = window.left() + windowPadding;
    const qreal dotsTop = window.top() + windowPadding;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(grey, 0.35));
    for (int dot = 0; dot < 3; ++dot) {
        painter.drawEllipse(QRectF(x, dotsTop, dotSide, dotSide));
        x += dotSide + 3;
    }
    qreal y = dotsTop + dotSide + 2 + 6;
    for (int lineWidth : lineWidths) {
        ContinuousCorners::paintCapsule(painter, QRectF(window.left() + windowPadding, y, lineWidth, lineHeight),
                                        withOpacity(grey, 0.45), std::nullopt);
        y += lineHeight + 6;
    }
    painter.restore();

    // The veil from the bottom, its red bar on top, the pill in the middle of it.
    const double veilLevel = level();
    // A level of 0.5 gives 66 pixels. At 0 the veil, its bar and the pill are all skipped.
    const qreal veilHeight = veilLevel * screen.height();
    if (veilHeight > 0) {
        const QRectF veil(screen.left(), screen.bottom() - veilHeight, screen.width(), veilHeight);
        QLinearGradient shade(veil.bottomLeft(), veil.topLeft());
        shade.setColorAt(0, Theme::black(bottomShade));
        shade.setColorAt(1, Theme::black(topShade));
        painter.fillRect(veil, shade);
        // The bar is never taller than the veil: a veil of 1 pixel gets a bar of 1, not 2.
        painter.fillRect(QRectF(veil.left(), veil.top(), veil.width(), std::min<qreal>(barHeight, veilHeight)),
                         Theme::color(ThemeColor::systemRed, this));
        if (VeilPreviewCycle::showsPill(veilLevel)) {
            const QRectF pill(veil.center() - QPointF(pillSize.width() / 2, pillSize.height() / 2), pillSize);
            ContinuousCorners::paintCapsule(painter, pill, withOpacity(Theme::onBrandGradient(), pillOpacity),
                                            std::nullopt);
            Symbols::paint(painter, pill, "arrow.up", 9, Theme::white(1.0));
        }
    }
    // Also drops the rounded clip, whose edge would otherwise cut into the outline.
    painter.restore();

    // The outline on the inside of the edge.
    painter.setPen(QPen(Theme::color(ThemeColor::hairline, this), 1));
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide reaches 0.5 to each side of its path. Moved in by 0.5, the line covers just the
    // outermost pixel, and the radius shrinks to 9.5 to stay parallel to the screen's corner.
    painter.drawPath(ContinuousCorners::path(screen.adjusted(0.5, 0.5, -0.5, -0.5), screenRadius - 0.5));
}

} // namespace nulva
