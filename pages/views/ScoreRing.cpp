#include "pages/views/ScoreRing.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "ui/theme/MonospacedDigits.h"
#include "ui/theme/Theme.h"

namespace nulva {

ScoreRing::ScoreRing(double lineWidth, bool showsLabel, QFont labelFont, QWidget* parent)
    : QWidget(parent)
    , m_lineWidth(lineWidth)
    , m_showsLabel(showsLabel)
    , m_labelFont(std::move(labelFont))
    , m_arc(this, 0.0, [this] { update(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a score, the "-" shown.
    setAccessibleName(QString::fromStdString(m_model.label()));
}

void ScoreRing::setScore(std::optional<double> score)
{
    const ScoreRingModel model(score);
    if (model.score() == m_model.score())
        return;
    const bool first = !isVisible() && m_arc.value() == 0.0;
    const double change = std::abs(model.arc() - m_arc.target());
    m_model = model;
    setAccessibleName(QString::fromStdString(m_model.label()));
    // The first score of a ring not on screen yet is simply there, and so is the drift of a
    // live day's score from second to second: a spring for less than a pixel of arc would run
    // all the time.
    if (first || change < smallestAnimatedChange)
        m_arc.set(m_model.arc());
    else
        m_arc.springTo(m_model.arc(), AnimatedValue::Spring::gentle);
    update();
}

void ScoreRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const QRectF circle(QPointF((width() - side) / 2 + m_lineWidth / 2, (height() - side) / 2 + m_lineWidth / 2),
                        QSizeF(side - m_lineWidth, side - m_lineWidth));

    QPen track(Theme::color(ThemeColor::track, this), m_lineWidth, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);

    const double arc = m_arc.value();
    if (std::isfinite(arc) && arc != 0.0) {
        QPen pen(Theme::color(m_model.arcRole(), this), m_lineWidth, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // Qt counts angles anticlockwise from three o'clock, in sixteenths of a degree.
        const double span = std::clamp(arc, -1.0, 1.0) * 360.0 * 16.0;
        painter.drawArc(circle, 90 * 16, -int(std::lround(span)));
    }

    if (m_showsLabel) {
        const QString label = QString::fromStdString(m_model.label());
        const QFontMetricsF metrics(m_labelFont);
        const qreal textWidth = MonospacedDigits::width(m_labelFont, label);
        const QPointF origin((width() - textWidth) / 2, (height() - metrics.height()) / 2 + metrics.ascent());
        painter.setPen(Theme::color(ThemeColor::primaryText, this));
        MonospacedDigits::draw(painter, origin, m_labelFont, label);
    }
}

} // namespace nulva
