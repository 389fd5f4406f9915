/*
 * Paints the day as bars and tracks the span under the pointer. The geometry comes from a
 * DayTimelineModel that model() builds afresh from the published day, the widget's size and the
 * run loop's time. Pointer positions go to hoverAt(), which keeps the span's index in m_hovered,
 * eases m_dim towards 1 and places the label; leaving, hiding or a point outside the spans ends in
 * clearHover(), which undoes this. A newly published day repaints the strip and, during a hover,
 * places the label again.
 */
#include "pages/views/DayTimeline.h"

#include <cmath>

#include <QEnterEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/foundation/RunLoop.h"
#include "pages/views/PageStyle.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Theme.h"

namespace nulva {

// The floating "time · state" capsule, drawn over the window.
class DayTimeline::HoverLabel final : public QWidget {
public:
    explicit HoverLabel(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("timeline.hover"));
        // Without this the label could take the pointer from the strip beneath it and end the
        // hover that shows it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    void setText(const QString& text)
    {
        m_text = text;
        const QFontMetricsF metrics(Theme::captionStrongFont());
        // Rounded up to whole pixels so that the text and its padding are not cut.
        resize(int(std::ceil(metrics.horizontalAdvance(m_text) + 2 * DayTimelineModel::labelPaddingX)),
               int(std::ceil(metrics.height() + 2 * DayTimelineModel::labelPaddingY)));
        update();
    }

    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        ContinuousCorners::paintCapsule(painter, QRectF(rect()), Theme::color(ThemeColor::background, this),
                                        Theme::color(ThemeColor::hairline, this));
        painter.setFont(Theme::captionStrongFont());
        painter.setPen(Theme::color(ThemeColor::primaryText, this));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

DayTimeline::DayTimeline(const platform::Published<DayLog>& day, const platform::Calendar& calendar, QWidget* parent)
    : QWidget(parent)
    , m_day(day)
    , m_calendar(calendar)
    , m_dim(this, 0.0, [this] { update(); })
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_subscription = m_day.sink([this](const DayLog&) {
        update();
        if (m_hovered)
            placeLabel();
    });
}

DayTimeline::~DayTimeline()
{
    // Cancelled first, so that no published day reaches a strip being torn down. The label is a
    // child of the window, not of the strip, so it must be deleted here; if the window has already
    // deleted it, the QPointer is null and the delete does nothing.
    m_subscription.cancel();
    delete m_label;
}

DayTimelineModel DayTimeline::model() const
{
    const platform::Date now = platform::RunLoop::main().now();
    return DayTimelineModel(m_day.value().minutes, width(), height(), m_calendar.minuteOfDay(now));
}

// Defined here because turning a HoverLabel into a QWidget needs the complete class.
QWidget* DayTimeline::hoverLabel() const
{
    return m_label;
}

QString DayTimeline::hoverText() const
{
    return m_label && m_hovered ? m_label->text() : QString();
}

QSize DayTimeline::sizeHint() const
{
    return {200, 14};
}

void DayTimeline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const DayTimelineModel strip = model();
    const std::vector<DayTimelineModel::Bar> bars = strip.bars();
    if (bars.empty())
        return;
    // Every bar is one of two shapes (tracked or not), each outlined once and moved.
    const qreal width = bars.front().width;
    const QPainterPath full = ContinuousCorners::path(QRectF(0, 0, width, height()), DayTimelineModel::barRadius);
    const QPainterPath low = ContinuousCorners::path(
        QRectF(0, 0, width, height() * DayTimelineModel::untrackedHeight), DayTimelineModel::barRadius);
    // Dimming eases in on entering and out on leaving; between spans it follows at once.
    const double dim = m_dim.value();
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const DayTimelineModel::Bar& bar = bars[i];
        const double opacity = DayTimelineModel::opacity(int(i), m_hovered);
        // Blends from opaque to the hover opacity: with an opacity of 0.4, a dim of 0 gives 1, 0.5
        // gives 0.7 and 1 gives 0.4.
        painter.setOpacity(1.0 - (1.0 - opacity) * dim);
        const QPainterPath& shape = bar.height < height() ? low : full;
        painter.fillPath(shape.translated(bar.x, bar.y), Theme::color(bar.role, this));
    }
}

void DayTimeline::mouseMoveEvent(QMouseEvent* event)
{
    hoverAt(event->position().x());
    QWidget::mouseMoveEvent(event);
}

bool DayTimeline::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        // Entering already carries a position, so a hover starts without waiting for the first
        // move.
        hoverAt(static_cast<QEnterEvent*>(event)->position().x());
        break;
    case QEvent::Leave:
        clearHover();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void DayTimeline::hideEvent(QHideEvent* event)
{
    // Hiding the strip does not hide the label, which belongs to the window.
    clearHover();
    QWidget::hideEvent(event);
}

void DayTimeline::hoverAt(double x)
{
    const std::optional<int> index = model().hoveredIndex(x);
    if (!index) {
        clearHover();
        return;
    }
    // Moves within one span skip the repaint, but the label is still placed again below, as its
    // text depends on the time.
    if (index != m_hovered) {
        m_hovered = index;
        update();
    }
    m_dim.hoverTo(1.0);
    placeLabel();
}

void DayTimeline::clearHover()
{
    if (!m_hovered)
        return;
    m_hovered.reset();
    m_dim.hoverTo(0.0);
    if (m_label)
        m_label->hide();
    update();
}

void DayTimeline::placeLabel()
{
    const DayTimelineModel strip = model();
    // The index was found in an earlier model; a day published since may have fewer spans, and
    // then there is nothing to label.
    if (!m_hovered || *m_hovered >= strip.spanCount()) {
        if (m_label)
            m_label->hide();
        return;
    }
    QWidget* host = window();
    // Made on the first hover, and again if the strip has moved to another window or the old
    // window took the label with it.
    if (!m_label || m_label->parentWidget() != host) {
        delete m_label;
        m_label = new HoverLabel(host);
    }
    m_label->setText(PageStyle::text(strip.hoverText(*m_hovered, platform::RunLoop::main().now(), m_calendar)));
    // The text is set before this because it decides the label's width, which the position depends
    // on.
    const double x = strip.labelX(*m_hovered, m_label->width());
    // The model works in the strip's coordinates, while the label is moved in the window's.
    m_label->move(mapTo(host, QPoint(int(std::lround(x)), int(std::lround(strip.labelY())))));
    m_label->raise();
    m_label->show();
}

} // namespace nulva
