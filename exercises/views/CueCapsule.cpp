/*
 * Paints a phase line in a capsule and cross-fades to a new one. present puts the old text and
 * tone aside, restarts the fade from 0 and stores the new ones; the fade's callback repaints, and
 * paintEvent draws both faces with opacities that add up to 1. The size hint depends on the fade
 * too, so the layout is told both when a text arrives and when the old one has gone.
 */
#include "exercises/views/CueCapsule.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "exercises/views/TextLines.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

struct Colors {
    ThemeColor text;
    ThemeColor fill;
    std::optional<ThemeColor> border;
};

Colors colors(PlayerValues::CueTone tone)
{
    switch (tone) {
    case PlayerValues::CueTone::plain:
        return {ThemeColor::primaryText, ThemeColor::surface, ThemeColor::hairline};
    case PlayerValues::CueTone::good:
        return {ThemeColor::greenStrong, ThemeColor::greenSoft, ThemeColor::greenBorder};
    case PlayerValues::CueTone::quiet:
        return {ThemeColor::secondaryText, ThemeColor::surfaceRaised, std::nullopt};
    }
    return {ThemeColor::primaryText, ThemeColor::surface, ThemeColor::hairline};
}

} // namespace

CueCapsule::CueCapsule(QWidget* parent)
    : QWidget(parent)
    , m_fade(this, 1, [this] {
        update();
        // The old text is gone: as wide as the new one alone.
        if (m_fade.value() >= 1)
            updateGeometry();
    })
{
    setObjectName(QStringLiteral("player.cue"));
    setFont(Theme::headlineFont());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The same text and tone again do nothing, so a running fade is not restarted. A new tone alone
// shows at once, without a fade.
void CueCapsule::present(const QString& text, Tone tone)
{
    if (text == m_text && tone == m_tone)
        return;
    if (text != m_text) {
        // Saved before m_text and m_tone are overwritten. A text replaced in mid-fade becomes the
        // old face and starts at full opacity.
        m_previous = {m_text, m_tone};
        m_fade.set(0);
        m_fade.animateTo(1, fadeMilliseconds, QEasingCurve::OutCubic);
    }
    m_text = text;
    m_tone = tone;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize CueCapsule::faceSize(const QString& text) const
{
    // Whole pixels up, so that the text is not cut for a fraction of one.
    const QFontMetricsF metrics(font());
    // An advance of 80.3 gives 81 + 24 = 105 pixels.
    return {int(std::ceil(metrics.horizontalAdvance(text))) + 2 * horizontalPadding,
            TextLines::lineHeight(font()) + 2 * verticalPadding};
}

QSize CueCapsule::sizeHint() const
{
    // Wide enough for both texts while one replaces the other.
    QSize size = faceSize(m_text);
    // With an old text 120 wide and a new one 90, the hint stays at 120 until the fade reaches 1.
    if (m_fade.value() < 1)
        size = size.expandedTo(faceSize(m_previous.text));
    return size;
}

void CueCapsule::paintFace(QPainter& painter, const Face& face, qreal opacity) const
{
    if (face.text.isEmpty() || opacity <= 0)
        return;
    const QFontMetricsF metrics(font());
    const int available = width() - 2 * horizontalPadding;
    const QString shown = metrics.elidedText(face.text, Qt::ElideRight, available);
    // Measured again from the elided text, and limited to the widget in case the layout gave less
    // than the hint.
    const QSize size = faceSize(shown).boundedTo(this->size());
    const QRectF shape(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
    const Colors c = colors(face.tone);
    painter.save();
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    ContinuousCorners::paintCapsule(painter, shape, Theme::color(c.fill, this),
                                    c.border ? std::optional(Theme::color(*c.border, this)) : std::nullopt);
    painter.setPen(Theme::color(c.text, this));
    painter.drawText(shape, Qt::AlignCenter, shown);
    painter.restore();
}

void CueCapsule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // At 0.25 the old face is drawn at 0.75 and the new one over it at 0.25.
    const double fade = std::clamp(m_fade.value(), 0.0, 1.0);
    paintFace(painter, m_previous, 1 - fade);
    paintFace(painter, {m_text, m_tone}, fade);
}

} // namespace nulva
