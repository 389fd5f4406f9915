/*
 * Draws a thin rounded progress bar whose fill follows an animated value between 0 and 1.
 * setProgress feeds that value, the value's callback requests a repaint, and paintEvent draws the
 * track and then the fill in proportion to the width.
 */
#include "app/views/popover/BannerProgressBar.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "ui/theme/Theme.h"

namespace nulva {

namespace {
constexpr int topPadding = 2;
constexpr int barHeight = 4;
constexpr int easeMilliseconds = 300;
} // namespace

BannerProgressBar::BannerProgressBar(QWidget* parent)
    : QWidget(parent)
    , m_value(this, 0.0, [this] { update(); })
{
    setFixedHeight(topPadding + barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BannerProgressBar::setProgress(double progress)
{
    const double value = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    // The first progress is shown at once, so the bar does not sweep up from zero when it appears;
    // later ones ease from the value shown.
    if (!m_hasValue) {
        m_hasValue = true;
        m_value.set(value);
        return;
    }
    m_value.animateTo(value, easeMilliseconds, QEasingCurve::OutCubic);
}

QSize BannerProgressBar::sizeHint() const
{
    return {100, topPadding + barHeight};
}

void BannerProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(0, topPadding, width(), barHeight);
    const qreal radius = barHeight / 2.0;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, Theme::color(ThemeColor::track, this));
    const qreal filled = track.width() * m_value.value();
    if (filled <= 0)
        return;
    // Keeps the fill within the track's rounded ends.
    painter.setClipPath(trackPath);
    QPainterPath fill;
    // At least as wide as the bar is high, so both ends stay round: 1 percent of 100 pixels is
    // drawn 4 wide, not 1.
    fill.addRoundedRect(QRectF(track.left(), track.top(), std::max(filled, qreal(barHeight)), barHeight), radius, radius);
    painter.fillPath(fill, Theme::color(ThemeColor::accent, this));
}

} // namespace nulva
