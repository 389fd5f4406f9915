/*
 * Draws the slouching share of a day as a strip with one cell for each hour, an axis below it and
 * a line of verdict text. HourHeat takes the model by value and keeps it; Cells holds a reference
 * to that stored copy and asks it again for the colour at each paint and for the text at each
 * tooltip. One function gives the cell geometry for both, so the hour under the pointer is the
 * hour that was drawn.
 */
#include "pages/views/HourHeat.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "pages/views/PageStyle.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {

namespace {

constexpr int hours = StatsSummary::hoursPerDay;

} // namespace

// The 24 cells, each with its tooltip.
class HourHeat::Cells final : public QWidget {
public:
    Cells(const HourHeatModel& model, QWidget* parent)
        : QWidget(parent)
        , m_model(model)
    {
        setObjectName(QStringLiteral("stats.hours.cells"));
        setFixedHeight(HourHeatModel::cellHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QRectF cellRect(int hour) const
    {
        const double spacing = HourHeatModel::cellSpacing;
        // Gaps lie only between cells, so 24 cells have 23 of them: with a spacing of 2, a width
        // of 286 leaves (286 - 46) / 24 = 10 for each cell. A strip narrower than its gaps gets
        // cells of zero width, not negative ones.
        const double width = std::max((this->width() - spacing * (hours - 1)) / hours, 0.0);
        return {hour * (width + spacing), 0, width, double(height())};
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QWidget::event(event);
        auto* help = static_cast<QHelpEvent*>(event);
        for (int hour = 0; hour < hours; ++hour) {
            const QRectF cell = cellRect(hour);
            // A cell also answers for the gap to its right, so the tooltip has no dead spots along
            // the strip. The height is not tested, as there is a single row.
            if (help->pos().x() >= cell.left() && help->pos().x() < cell.right() + HourHeatModel::cellSpacing) {
                // Qt hides the tip once the pointer leaves the rectangle passed here.
                QToolTip::showText(help->globalPos(), PageStyle::text(m_model.tooltip(hour)), this, cell.toAlignedRect());
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int hour = 0; hour < hours; ++hour) {
            const HourHeatMath::Cell cell = m_model.cell(hour);
            ContinuousCorners::paint(painter, cellRect(hour), HourHeatModel::cellRadius,
                                     PageStyle::color(cell.role, this, cell.opacity), std::nullopt);
        }
    }

private:
    // Refers to the owner's member, which is destroyed before the child widgets are, so a
    // destructor here must not read it.
    const HourHeatModel& m_model;
};

// The hours 0, 6, 12 and 18, each at the start of its quarter.
class HourHeat::Axis final : public QWidget {
public:
    explicit Axis(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("stats.hours.axis"));
        setFixedHeight(int(std::ceil(QFontMetricsF(Theme::captionFont()).height())));
        for (const int hour : HourHeatModel::axisHours)
            m_labels.push_back(PageStyle::text(HourHeatModel::axisLabel(hour)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(Theme::captionFont());
        painter.setPen(Theme::textColor(ThemeColor::tertiaryText, this));
        const double quarter = width() / double(m_labels.size());
        for (int i = 0; i < m_labels.size(); ++i)
            painter.drawText(QRectF(i * quarter, 0, quarter, height()), Qt::AlignLeft | Qt::AlignVCenter, m_labels[i]);
    }

private:
    QStringList m_labels;
};

// Cells must be given m_model, not the parameter, which has been moved from by then; this needs
// m_model declared before m_cells.
HourHeat::HourHeat(HourHeatModel model, QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_cells(new Cells(m_model, this))
    , m_verdict(new ThemedLabel(Theme::captionFont(), ThemeColor::secondaryText, this))
{
    setObjectName(QStringLiteral("stats.hours"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(HourHeatModel::spacing);
    auto* caption = PageStyle::sectionLabel("stats.hours", this);
    caption->setObjectName(QStringLiteral("stats.hours.title"));
    column->addWidget(caption);
    column->addWidget(m_cells);
    column->addWidget(new Axis(this));
    m_verdict->setObjectName(QStringLiteral("stats.hours.verdict"));
    m_verdict->setWordWrap(true);
    m_verdict->setText(PageStyle::text(m_model.verdict()));
    column->addWidget(m_verdict);
    setAccessibleName(m_verdict->text());
}

QWidget* HourHeat::cells() const
{
    return m_cells;
}

} // namespace nulva
