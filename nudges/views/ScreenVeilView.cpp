/*
 * Turns a coverage target into a sliding curtain and a fading hint pill. applyCoverage starts two
 * animations, whose ticks arrive in present and presentHint; these store the drawn values, ask for
 * repaints of the pixels touched and, for an opaque window, cut the window's mask again through
 * reshape. curtainTop, hintRect and shape work from the presented coverage and not from the
 * target, so painting, masking and repaint bands agree at each tick. An opaque view stays hidden
 * until orderFront has been called and its mask has pixels.
 */
#include "nudges/views/ScreenVeilView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPointF>
#include <QVariantAnimation>

#include "nudges/VeilLayout.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/BundleLanguage.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

QEasingCurve easingOf(VeilAnimation::Curve curve)
{
    if (curve == VeilAnimation::Curve::linear)
        return QEasingCurve(QEasingCurve::Linear);
    // Cubic Bézier (0, 0) (0.58, 1).
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    // Qt takes the two control points and then the end point; the start (0, 0) is implied. The
    // segment has to end at (1, 1), or the progress would not arrive at the end value.
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return easeOut;
}

void run(QVariantAnimation& animation, double from, double to, const VeilAnimation& timing)
{
    // start() does nothing on a running animation, so without this stop a new move would go on
    // with the old one's elapsed time.
    animation.stop();
    animation.setStartValue(from);
    animation.setEndValue(to);
    // Seconds to whole milliseconds: 0.25 becomes 250. The floor of 1 catches durations such as
    // 0.0004, which would round to 0.
    animation.setDuration(std::max(1, int(std::lround(timing.duration * 1000.0))));
    animation.setEasingCurve(easingOf(timing.curve));
    animation.start();
}

// A capsule of whole pixels, for the window's shape.
QRegion capsuleRegion(const QRect& rect)
{
    // For a rectangle 100 wide and 27 high, side is 27 and side / 2 is 13: a middle block 74 wide,
    // with a 27-pixel circle over each end.
    const int side = rect.height();
    QRegion region(rect.adjusted(side / 2, 0, -side / 2, 0));
    region += QRegion(QRect(rect.left(), rect.top(), side, side), QRegion::Ellipse);
    // QRect::right() is the last pixel inside, hence the + 1: with left 0 and width 100 it is 99,
    // and the circle covers 73 to 99.
    region += QRegion(QRect(rect.right() + 1 - side, rect.top(), side, side), QRegion::Ellipse);
    return region;
}

} // namespace

ScreenVeilView::ScreenVeilView(bool opaque, QWidget* parent)
    : QWidget(parent)
    , m_opaque(opaque)
    , m_move(new QVariantAnimation(this))
    , m_fade(new QVariantAnimation(this))
{
    setAutoFillBackground(false);
    QObject::connect(m_move, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& value) { present(value.toDouble()); });
    // Moves repaint bands; a whole repaint at the end puts the moved shade where it belongs.
    QObject::connect(m_move, &QVariantAnimation::finished, this, [this] { update(); });
    QObject::connect(m_fade, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& value) { presentHint(value.toDouble()); });
    m_languageWatch = platform::NotificationCenter::defaultCenter().addObserver(
        platform::bundleLanguageChangedNotification, [this](const platform::Notification&) { relabel(); });
}

ScreenVeilView::~ScreenVeilView()
{
    // The animations are children, deleted only by the base class's destructor; stopped here, they
    // cannot tick into a half-destroyed view.
    m_move->stop();
    m_fade->stop();
}

bool ScreenVeilView::isMoving() const
{
    return m_move->state() == QAbstractAnimation::Running;
}

void ScreenVeilView::applyCoverage(double coverage, VeilAnimation animation)
{
    if (coverage == m_coverage)
        return;
    m_coverage = coverage;
    if (animation.duration > 0) {
        run(*m_move, m_presented, coverage, animation);
    } else {
        // Stopping midway emits no finished signal, so the closing whole repaint is asked for
        // below by hand.
        m_move->stop();
        present(coverage);
        update();
    }

    // Taken for the coverage the curtain heads for, not for those it passes, so the fade starts
    // together with the move. If the new coverage wants the same opacity as the last, a fade under
    // way keeps its own timing and a completed one is not run again.
    const double hintTarget = VeilLayout::hintOpacity(coverage);
    const bool fading = m_fade->state() == QAbstractAnimation::Running;
    if (hintTarget == m_hintTarget && (fading || m_hintOpacity == hintTarget))
        return;
    m_hintTarget = hintTarget;
    if (animation.duration > 0) {
        run(*m_fade, m_hintOpacity, hintTarget, animation);
    } else {
        m_fade->stop();
        presentHint(hintTarget);
    }
}

void ScreenVeilView::orderFront()
{
    // Set before reshape, which shows an opaque window only when this is true. If the mask is
    // still empty, a later tick brings the window up.
    m_front = true;
    if (m_opaque) {
        reshape();
    } else {
        show();
    }
    raise();
}

int ScreenVeilView::curtainTop() const
{
    return int(std::lround(VeilLayout::curtainTop(height(), m_presented)));
}

const VeilHint& ScreenVeilView::hint() const
{
    // The member is mutable because paint and the geometry getters, all const, may be the first to
    // need the pill.
    if (!m_hint) {
        const QString text = QString::fromStdString(platform::Bundle::main().localizedString("veil.hint"));
        m_hint.emplace(text, devicePixelRatioF());
    }
    return *m_hint;
}

void ScreenVeilView::relabel()
{
    // Measured before the reset: the new text may be narrower, and the old pill's pixels must be
    // wiped too.
    const QRect old = hintRect();
    m_hint.reset();
    if (m_hintOpacity > 0) {
        update(old);
        update(hintRect());
    }
    if (m_opaque)
        reshape();
}

QSize ScreenVeilView::hintSize() const
{
    return hint().size();
}

QRect ScreenVeilView::hintRectAt(double coverage) const
{
    const QSize size = hint().size();
    const int left = int(std::lround(VeilLayout::hintLeft(width(), size.width())));
    const int top = int(std::lround(VeilLayout::hintTop(height(), coverage, size.height())));
    return QRect(QPoint(left, top), size);
}

QRect ScreenVeilView::hintRect() const
{
    return hintRectAt(m_presented);
}

QRegion ScreenVeilView::shape() const
{
    QRegion region;
    const int top = curtainTop();
    if (top < height())
        region += QRect(0, top, width(), height() - top);
    // A mask knows no partial transparency, so the pill counts in full from the first trace of
    // opacity.
    if (m_hintOpacity > 0)
        region += capsuleRegion(hintRect());
    return region;
}

void ScreenVeilView::present(double coverage)
{
    // Both are read before m_presented changes, since they are derived from it.
    const int oldTop = curtainTop();
    const QRect oldHint = hintRect();
    m_presented = coverage;
    const int newTop = curtainTop();
    if (newTop != oldTop) {
        const int edge = int(VeilLayout::edgeHeight);
        // With a 3-pixel edge, a move from 800 to 790 repaints rows 789 to 803: the new edge at
        // 790, the old one down to 802 and a spare row at each end.
        update(QRect(0, std::min(oldTop, newTop) - 1, width(), std::abs(newTop - oldTop) + edge + 2));
    }
    if (m_hintOpacity > 0) {
        const QRect newHint = hintRect();
        if (newHint != oldHint) {
            update(oldHint);
            update(newHint);
        }
    }
    if (m_opaque)
        reshape();
}

void ScreenVeilView::presentHint(double opacity)
{
    m_hintOpacity = opacity;
    // Also needed at opacity 0, where paint leaves the pill out and its last faint trace is wiped.
    update(hintRect());
    if (m_opaque)
        reshape();
}

// An empty mask would show the whole window: with nothing to show it is hidden instead.
void ScreenVeilView::reshape()
{
    const QRegion region = shape();
    if (region.isEmpty()) {
        // Hiding leaves m_front set, so the next mask with pixels shows the window again.
        if (isVisible())
            hide();
        return;
    }
    setMask(region);
    if (m_front && !isVisible()) {
        show();
        raise();
    }
}

void ScreenVeilView::paint(QPainter& painter, const QRect& clip) const
{
    const int w = width();
    const int h = height();
    const int top = curtainTop();
    if (top < h) {
        const QRect curtain = QRect(0, top, w, h - top).intersected(clip);
        if (!curtain.isEmpty()) {
            if (m_opaque) {
                painter.fillRect(curtain, Theme::black(1.0));
            } else {
                // The shade belongs to the curtain, a whole screen high: it moves with it.
                QLinearGradient shade(0, top + h, 0, top);
                // With h 1000 and top 600 the gradient runs from 1600 up to 600. The screen's last
                // row, at 1000, lies 0.6 of the way along and gets an alpha of about 0.51, not the
                // full 0.62.
                shade.setColorAt(0, Theme::black(shadeOpacity));
                shade.setColorAt(1, Theme::black(shadeOpacity * topShadeFactor));
                painter.fillRect(curtain, shade);
            }
            const QRect edge =
                QRect(0, top, w, int(VeilLayout::edgeHeight)).intersected(QRect(0, 0, w, h)).intersected(clip);
            if (!edge.isEmpty())
                painter.fillRect(edge, Theme::color(ThemeColor::systemRed, this));
        }
    }
    if (m_hintOpacity > 0) {
        const QRect rect = hintRect();
        if (rect.intersects(clip))
            hint().paint(painter, rect.topLeft(), m_hintOpacity);
    }
}

void ScreenVeilView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    paint(painter, event->rect());
}

void ScreenVeilView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Curtain top, pill place and gradient all depend on the size, so no band would be enough.
    update();
    if (m_opaque)
        reshape();
}

} // namespace nulva
