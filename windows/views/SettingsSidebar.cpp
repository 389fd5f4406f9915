/*
 * Draws a column of tab rows with a tip row at the bottom, and one highlight that slides between
 * the tab rows. A click only tells the router; the tab it publishes then reaches select, which
 * marks the rows and moves the highlight. The sidebar itself paints the highlight, beneath its
 * child rows, so that it can cross the gaps between them, while the rows paint their hover fill,
 * symbol and title. The highlight's place is interpolated between two stored rectangles by an
 * animated value running from 0 to 1.
 */
#include "windows/views/SettingsSidebar.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include "services/LegalLinks.h"
#include "services/TipJar.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"
#include "windows/SettingsRouter.h"
#include "windows/SettingsTabTable.h"
#include "windows/views/Bindings.h"
#include "windows/views/Localized.h"

namespace nulva {

namespace {

constexpr qreal barWidth = 3;
constexpr qreal barHeight = 16;
constexpr int topPadding = 12;
constexpr int bottomPadding = 8;
// The tip row's title may shrink this far to stay whole.
constexpr double tipMinimumScale = 0.9;

QSize rowSize(const QFont& font)
{
    // The symbol is drawn at the body font's pixel size, so the row is at least that high even
    // when the text line is lower.
    const int height = std::max(QFontMetrics(font).height(), int(Theme::bodyFont().pixelSize()));
    return {SettingsSidebar::fixedWidth, height + 2 * SidebarRow::innerVertical};
}

// The symbol, then the title, in colour, inside the row's inner padding. A title too wide for
// its room is drawn smaller, down to minimumScale of its size, before it is shortened.
void paintLabel(QPainter& painter, const QRectF& fill, const char* symbol, const QString& title, QFont font,
                const QColor& colour, double minimumScale = 1.0)
{
    const QRectF inner = fill.adjusted(SidebarRow::innerHorizontal, 0, -SidebarRow::innerHorizontal, 0);
    const QRectF symbolRect(inner.left(), inner.top(), SidebarRow::symbolWidth, inner.height());
    Symbols::paint(painter, symbolRect, symbol, Theme::bodyFont().pixelSize(), colour);
    const QRectF textRect = inner.adjusted(SidebarRow::symbolWidth + SidebarRow::spacing, 0, 0, 0);
    // Rounded up so the text stays at or above the minimum: 15 pixels at 0.9 gives 13.5, so 14 is
    // the smallest. At a scale of 1 the loop does not run and a long title is only elided. The
    // font must be sized in pixels, as pixelSize() is -1 for one sized in points.
    const int smallest = int(std::ceil(font.pixelSize() * minimumScale));
    while (font.pixelSize() > smallest && QFontMetricsF(font).horizontalAdvance(title) > textRect.width())
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.setPen(colour);
    // The metrics are read from the painter after setFont, so the eliding is measured at the
    // shrunken size.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(title, Qt::ElideRight, int(textRect.width())));
}

void paintSelection(QPainter& painter, const QRectF& fill, const QWidget* widget)
{
    ContinuousCorners::paint(painter, fill, SidebarRow::cornerRadius, Theme::color(ThemeColor::greenSoft, widget),
                             std::nullopt);
    // The bar stands on the left edge, centred in height: in a fill from 0 to 30 it runs from 7 to
    // 23.
    const QRectF bar(fill.left(), fill.center().y() - barHeight / 2, barWidth, barHeight);
    ContinuousCorners::paintCapsule(painter, bar, Theme::color(ThemeColor::accent, widget), std::nullopt);
}

} // namespace

SidebarRow::SidebarRow(SettingsTab tab, QWidget* parent)
    : QAbstractButton(parent)
    , m_tab(tab)
    , m_hover(this, 0, [this] { update(); })
{
    ThemeGround::set(this, ThemeColor::surfaceRaised);
    const SettingsTabRow row = settingsTabRow(tab);
    setObjectName(QString::fromStdString(row.identifier));
    setText(localized(row.titleKey));
    setAccessibleName(text());
    // Without this attribute Qt sends no HoverEnter or HoverLeave, which event relies on.
    setAttribute(Qt::WA_Hover);
    // The Tab key can reach a row, but a click does not take the focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void SidebarRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    // The selected row keeps the ordinary arrow.
    if (selected)
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    setChecked(selected);
    setCheckable(false);
    // The look depends on both flags, and a row can become selected while the pointer rests on it,
    // with no new hover event to bring the fill up to date.
    m_hover.hoverTo(sidebarRowLook(m_selected, m_hovering).hoverFill ? 1 : 0);
    update();
}

// In the row's own coordinates; the sidebar shifts it by the row's position to place the
// highlight.
QRectF SidebarRow::fillRect() const
{
    return QRectF(rect()).adjusted(outerPadding, 0, -outerPadding, 0);
}

QSize SidebarRow::sizeHint() const
{
    // Measured with the label font even while the title is drawn in the body font, so that
    // selecting a row does not change its height.
    return rowSize(Theme::labelFont());
}

bool SidebarRow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        m_hovering = event->type() == QEvent::HoverEnter;
        m_hover.hoverTo(sidebarRowLook(m_selected, m_hovering).hoverFill ? 1 : 0);
        break;
    default: break;
    }
    return QAbstractButton::event(event);
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A selected row drops its hover fill at once, even if the fade is still running, because it
    // would cover the highlight painted beneath by the sidebar.
    if (m_hover.value() > 0.001 && !m_selected) {
        QColor fill = Theme::color(ThemeColor::surfaceRaised, this);
        // Scales the colour's own alpha: an opaque colour at a hover value of 0.5 is drawn half
        // transparent.
        fill.setAlphaF(float(fill.alphaF() * std::clamp(m_hover.value(), 0.0, 1.0)));
        ContinuousCorners::paint(painter, fillRect(), cornerRadius, fill, std::nullopt);
    }
    const SettingsTabRow row = settingsTabRow(m_tab);
    paintLabel(painter, fillRect(), row.symbol, text(), m_selected ? Theme::labelFont() : Theme::bodyFont(),
               Theme::color(m_selected ? ThemeColor::greenStrong : ThemeColor::primaryText, this));
}

SidebarTipRow::SidebarTipRow(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("settings.sidebar.tip"));
    setText(localized("settings.sidebar.tip"));
    setAccessibleName(text());
    setToolTip(QString::fromStdString(ravozozerir::LegalLinks::tipJar()));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [] { ravozozerir::TipJar::open("sidebar"); });
}

QSize SidebarTipRow::sizeHint() const
{
    return rowSize(Theme::labelFont());
}

// This row is not among the router's tabs, so it paints the selection look for itself, and does so
// permanently.
void SidebarTipRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF fill = QRectF(rect()).adjusted(SidebarRow::outerPadding, 0, -SidebarRow::outerPadding, 0);
    paintSelection(painter, fill, this);
    paintLabel(painter, fill, "cup.and.saucer.fill", text(), Theme::labelFont(),
               Theme::color(ThemeColor::greenStrong, this), tipMinimumScale);
}

// The click handlers hold the router by reference, so it must outlive the sidebar.
SettingsSidebar::SettingsSidebar(SettingsRouter& router, QWidget* parent)
    : QWidget(parent)
    , m_tip(new SidebarTipRow(this))
    , m_travel(this, 1, [this] { update(); })
{
    ThemeGround::set(this, ThemeColor::surface);
    setObjectName(QStringLiteral("settings.sidebar"));
    setFixedWidth(fixedWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, topPadding, 0, bottomPadding);
    column->setSpacing(0);
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (SettingsTab tab : allSettingsTabs) {
        auto* row = new SidebarRow(tab, this);
        connect(row, &QAbstractButton::clicked, this, [&router, tab] { router.select(tab); });
        rows->addWidget(row);
        m_rows.push_back(row);
    }
    column->addLayout(rows);
    column->addStretch(1);
    column->addWidget(m_tip);

    bool first = true;
    // The lambda keeps its own copy of first, and mutable lets it change that copy. The first tab
    // is thus placed without a slide, and later ones are animated.
    follow(this, router.selectedTab(), [this, first](SettingsTab tab) mutable {
        select(tab, !first);
        first = false;
    });
}

SettingsSidebar::~SettingsSidebar() = default;

SidebarRow* SettingsSidebar::row(SettingsTab tab) const
{
    for (SidebarRow* row : m_rows) {
        if (row->tab() == tab)
            return row;
    }
    return nullptr;
}

QRectF SettingsSidebar::selectionRect() const
{
    // At t = 0.5 between tops of 12 and 76 the highlight stands at 12 + 64 * 0.5 = 44. As t is not
    // clamped, a value above 1 carries it past the target.
    const double t = m_travel.value();
    return {m_from.left() + (m_to.left() - m_from.left()) * t, m_from.top() + (m_to.top() - m_from.top()) * t,
            m_from.width() + (m_to.width() - m_from.width()) * t, m_from.height() + (m_to.height() - m_from.height()) * t};
}

void SettingsSidebar::select(SettingsTab tab, bool animated)
{
    SidebarRow* target = nullptr;
    for (SidebarRow* row : m_rows) {
        row->setSelected(row->tab() == tab);
        if (row->tab() == tab)
            target = row;
    }
    if (!target)
        return;
    // Forces any pending layout now; otherwise the row's position could be out of date, above all
    // before the sidebar is first shown.
    layout()->activate();
    const QRectF to = target->fillRect().translated(target->pos());
    // A null m_to means the highlight has no place yet, so there is nothing to slide from.
    if (!animated || m_to.isNull()) {
        m_from = m_to = to;
        m_travel.set(1);
    } else {
        // Must be read before m_to and m_travel change, since it is computed from them. A slide
        // interrupted halfway thus goes on from where it stands instead of jumping.
        m_from = selectionRect();
        m_to = to;
        m_travel.set(0);
        m_travel.springTo(1, AnimatedValue::Spring::quick);
    }
    update();
}

void SettingsSidebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The rows moved: the fill stands on the selected one.
    for (SidebarRow* row : m_rows) {
        if (row->isSelected()) {
            // Setting both ends and finishing the travel stops a running slide, whose rectangles
            // belong to the old layout.
            m_from = m_to = row->fillRect().translated(row->pos());
            m_travel.set(1);
        }
    }
}

void SettingsSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Theme::color(ThemeColor::surface, this));
    // Nothing is highlighted until select has placed the rectangle once.
    if (!m_to.isNull())
        paintSelection(painter, selectionRect(), this);
}

} // namespace nulva
