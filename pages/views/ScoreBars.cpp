/*
 * Draws one bar for each column of the model with a label below it, and follows the pointer to
 * mark a column as hovered. The model works out the columns from the height of the bar area and
 * the hovered key, and is asked again at each paint, tooltip and hit, so a new size or hover needs
 * nothing but a repaint. columnRect() alone decides the horizontal layout, which painting, hit
 * testing and tooltips share.
 */
#include "pages/views/ScoreBars.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "pages/views/PageStyle.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Theme.h"

namespace nulva {

// The count is taken once from m_model, with no height and no hover, so the number of columns must
// not depend on either.
ScoreBars::ScoreBars(ScoreBarsModel model, QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_count(m_model.columns(0, std::nullopt).size())
{
    setObjectName(QStringLiteral("stats.bars"));
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(PageStyle::localized("stats.average"));
}

std::vector<ScoreBarsModel::Column> ScoreBars::columns() const
{
    return m_model.columns(barArea(), m_hovered);
}

double ScoreBars::barArea() const
{
    // A widget lower than its label row gets no bar area, not a negative one.
    return std::max(double(height()) - ScoreBarsModel::labelHeight - ScoreBarsModel::labelSpacing, 0.0);
}

QRectF ScoreBars::columnRect(int index) const
{
    const int count = int(m_count);
    // Also guards the division below: with no columns, every index is turned away here.
    if (index < 0 || index >= count)
        return {};
    const double spacing = m_model.spacing();
    // Seven columns with a spacing of 6 in a width of 316 get (316 - 36) / 7 = 40 each, so column
    // 2 starts at 2 * 46 = 92.
    const double width = std::max((this->width() - spacing * (count - 1)) / count, 0.0);
    return {index * (width + spacing), 0, width, double(height())};
}

QRectF ScoreBars::barRect(int index) const
{
    const std::vector<ScoreBarsModel::Column> all = columns();
    if (index < 0 || index >= int(all.size()))
        return {};
    const QRectF column = columnRect(index);
    const double height = all[std::size_t(index)].height;
    // y grows downwards, so a bar of 30 in an area of 80 starts at 50 and stands on the area's
    // lower edge.
    return {column.left(), barArea() - height, column.width(), height};
}

std::optional<int> ScoreBars::columnAt(double x) const
{
    for (int i = 0; i < int(m_count); ++i) {
        const QRectF column = columnRect(i);
        // The right edge is excluded and the gaps belong to no column, so the pointer between two
        // bars hovers neither.
        if (x >= column.left() && x < column.right())
            return i;
    }
    return std::nullopt;
}

QSize ScoreBars::sizeHint() const
{
    return {300, 96};
}

void ScoreBars::hoverAt(double x)
{
    const std::optional<int> index = columnAt(x);
    std::optional<std::string> key;
    if (index)
        key = columns()[std::size_t(*index)].key;
    // Moves and hover events can both report the same position; comparing the keys keeps that, and
    // movement within a column, from repainting. Entering a gap counts as a change to no key.
    if (key != m_hovered) {
        m_hovered = key;
        update();
    }
}

void ScoreBars::mouseMoveEvent(QMouseEvent* event)
{
    hoverAt(event->position().x());
    QWidget::mouseMoveEvent(event);
}

bool ScoreBars::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        hoverAt(static_cast<QHoverEvent*>(event)->position().x());
        break;
    case QEvent::HoverLeave:
        if (m_hovered) {
            m_hovered.reset();
            update();
        }
        break;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<int> index = columnAt(help->pos().x());
        const std::vector<ScoreBarsModel::Column> all = columns();
        if (index && !all[std::size_t(*index)].tooltip.empty())
            QToolTip::showText(help->globalPos(), PageStyle::text(all[std::size_t(*index)].tooltip), this,
                               columnRect(*index).toAlignedRect());
        else
            QToolTip::hideText();
        // Handled even when there is nothing to show, so the request does not pass on to a parent
        // widget.
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void ScoreBars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<ScoreBarsModel::Column> all = columns();
    const double radius = m_model.cornerRadius();
    const double area = barArea();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const ScoreBarsModel::Column& column = all[i];
        const QRectF slot = columnRect(int(i));
        const QRectF bar(slot.left(), area - column.height, slot.width(), column.height);
        // Applies to the bar alone: it is set back to 1 before the label, which stays at full
        // strength on a dimmed column.
        painter.setOpacity(column.opacity);
        switch (column.kind) {
        case ScoreBarsModel::Kind::scored:
            ContinuousCorners::paint(painter, bar, radius, Theme::color(column.fill, this), std::nullopt);
            if (column.hasTodayBorder) {
                const double w = ScoreBarsModel::todayBorderWidth;
                QPen pen(PageStyle::color(ThemeColor::primaryText, this, ScoreBarsModel::todayBorderOpacity), w);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                // Drawn in by half the pen's width, so the border stays within the bar and does
                // not make it look taller than its neighbours.
                painter.drawPath(ContinuousCorners::path(bar.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius));
                painter.setPen(Qt::NoPen);
            }
            break;
        case ScoreBarsModel::Kind::emptyOutline: {
            QPen pen(Theme::color(column.fill, this), 1);
            // Dashes are measured in pen widths; with a pen of 1 they are 3 points long with gaps
            // of 3.
            pen.setDashPattern({3, 3});
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(ContinuousCorners::path(bar.adjusted(0.5, 0.5, -0.5, -0.5), radius));
            painter.setPen(Qt::NoPen);
            break;
        }
        case ScoreBarsModel::Kind::emptyStub:
            ContinuousCorners::paint(painter, bar, radius, Theme::color(column.fill, this), std::nullopt);
            break;
        }
        painter.setOpacity(1.0);
        // The same font must serve for measuring and drawing, or the centring below would be off.
        const QFont& font = column.isEmphasised ? Theme::captionStrongFont() : Theme::captionFont();
        painter.setFont(font);
        // The secondary colour: the month's one- and two-digit labels are too thin for the
        // tertiary to read at its least contrast on the card.
        painter.setPen(Theme::textColor(column.isEmphasised ? ThemeColor::primaryText : ThemeColor::secondaryText, this));
        // Centred under the bar, but never past the chart's ends: a month's narrow columns
        // carry labels wider than themselves.
        const QString text = PageStyle::text(column.label);
        // A label 14 wide under a slot centred at 5 would start at -2 and is moved to 0. If the
        // label is wider than the whole chart, the upper limit becomes 0 too, which keeps the
        // clamp's bounds in order.
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
        // On whole pixels, so the small text stays crisp.
        const qreal left = std::round(std::clamp(slot.center().x() - textWidth / 2, 0.0, std::max(width() - textWidth, 0.0)));
        const QRectF label(left, area + ScoreBarsModel::labelSpacing, textWidth, ScoreBarsModel::labelHeight);
        // The rectangle is exactly as wide as the measured text, so clipping is turned off to
        // spare glyph edges that reach past it.
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, text);
    }
}

} // namespace nulva
