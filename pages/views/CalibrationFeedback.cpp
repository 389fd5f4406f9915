/*
 * Paints one centred row of calibration feedback: a progress bar or a symbol, then a caption.
 * setStatus() derives the model and the text from a status, and measuring and painting both read
 * these two, so they must change together. Painting takes its positions from progressRect() and
 * symbolRect(), which are null rectangles unless the model is of their kind.
 */
#include "pages/views/CalibrationFeedback.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "pages/views/PageStyle.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"

namespace nulva {

CalibrationFeedback::CalibrationFeedback(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("popover.calibration"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CalibrationFeedback::setStatus(const CalibrationStatus& status)
{
    // An unchanged status costs neither a new layout nor a repaint.
    if (m_status == status)
        return;
    m_status = status;
    m_model = CalibrationFeedbackModel(status);
    m_text = m_model.kind() == CalibrationFeedbackModel::Kind::empty ? QString() : PageStyle::text(m_model.text());
    setAccessibleName(m_text);
    // The size hints depend on the model and the text, so the layout is asked to read them again;
    // update() is still needed for a change that leaves the size as it was.
    updateGeometry();
    update();
}

qreal CalibrationFeedback::leadingWidth() const
{
    switch (m_model.kind()) {
    case CalibrationFeedbackModel::Kind::progress:
        return CalibrationFeedbackModel::progressWidth;
    case CalibrationFeedbackModel::Kind::symbol:
        return symbolSide;
    case CalibrationFeedbackModel::Kind::empty:
        break;
    }
    return 0;
}

qreal CalibrationFeedback::contentWidth() const
{
    if (m_model.kind() == CalibrationFeedbackModel::Kind::empty)
        return 0;
    return leadingWidth() + CalibrationFeedbackModel::spacing
        + QFontMetricsF(Theme::captionStrongFont()).horizontalAdvance(m_text);
}

QRectF CalibrationFeedback::progressRect() const
{
    if (m_model.kind() != CalibrationFeedbackModel::Kind::progress)
        return {};
    // When the row is wider than the widget, it starts at the left edge instead of being cut on
    // both sides: width 100 and content 140 give 0, not −20.
    const qreal left = std::max((width() - contentWidth()) / 2, 0.0);
    return {left, (height() - progressHeight) / 2, qreal(CalibrationFeedbackModel::progressWidth), progressHeight};
}

QRectF CalibrationFeedback::symbolRect() const
{
    if (m_model.kind() != CalibrationFeedbackModel::Kind::symbol)
        return {};
    const qreal left = std::max((width() - contentWidth()) / 2, 0.0);
    return {left, (height() - symbolSide) / 2, symbolSide, symbolSide};
}

QSize CalibrationFeedback::sizeHint() const
{
    // Rounded up, since losing the fraction could leave the text too narrow and elide it: 120.3
    // becomes 121.
    return {int(std::ceil(contentWidth())), CalibrationFeedbackModel::minimumHeight};
}

QSize CalibrationFeedback::minimumSizeHint() const
{
    // Only the confirmation keeps its whole width; the other texts may be cut.
    const int least = m_model.keepsIdealSize() ? sizeHint().width() : int(std::ceil(leadingWidth()));
    return {least, CalibrationFeedbackModel::minimumHeight};
}

void CalibrationFeedback::paintEvent(QPaintEvent*)
{
    if (m_model.kind() == CalibrationFeedbackModel::Kind::empty)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    qreal textLeft = 0;
    if (m_model.kind() == CalibrationFeedbackModel::Kind::progress) {
        const QRectF bar = progressRect();
        ContinuousCorners::paintCapsule(painter, bar, Theme::color(ThemeColor::track, this), std::nullopt);
        // At 0 the track stays bare. Above it the done part is at least as wide as the bar is
        // high, so a small share still has the room for round ends.
        if (m_model.progress() > 0) {
            QRectF done = bar;
            done.setWidth(std::max(bar.width() * m_model.progress(), bar.height()));
            ContinuousCorners::paintCapsule(painter, done, Theme::color(ThemeColor::accent, this), std::nullopt);
        }
        textLeft = bar.right() + CalibrationFeedbackModel::spacing;
    } else {
        const QRectF symbol = symbolRect();
        Symbols::paint(painter, symbol, m_model.symbol(), symbolSide, Theme::color(m_model.symbolRole(), this));
        textLeft = symbol.right() + CalibrationFeedbackModel::spacing;
    }
    const QFontMetricsF metrics(Theme::captionStrongFont());
    // The widget may be narrower than its text, as minimumSizeHint() allows, so the text is cut to
    // the room left, which is never taken as negative.
    const QString shown = metrics.elidedText(m_text, Qt::ElideRight, std::max(width() - textLeft, 0.0));
    painter.setFont(Theme::captionStrongFont());
    painter.setPen(Theme::color(ThemeColor::primaryText, this));
    // drawText() at a point takes the baseline, so the ascent is added to the top of the centred
    // line.
    painter.drawText(QPointF(textLeft, (height() - metrics.height()) / 2 + metrics.ascent()), shown);
}

} // namespace nulva
