/*
 * Overrides the measuring and drawing of menus and hands everything else to the base style. One
 * shared style serves each menu given to apply, so nothing about a single menu is stored in it:
 * the font and the appearance are put on the menu itself, and drawing reads them back from the
 * style option and the widget. Row sizes and drawing use the same constants and must agree.
 */
#include "ui/theme/NulvaMenuStyle.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"

namespace nulva {

namespace {

constexpr qreal rowRadius = 5;
constexpr int separatorHeight = 9;

// The option's title, without the shortcut Qt keeps after a tab.
QString titleOf(const QStyleOptionMenuItem& item)
{
    // "Copy", a tab and "Ctrl+C" give "Copy"; a text without a tab is returned whole.
    return item.text.section(QLatin1Char('\t'), 0, 0);
}

} // namespace

void NulvaMenuStyle::apply(QMenu* menu, QWidget* owner)
{
    // QWidget does not take ownership of a style, so many menus can share this one.
    menu->setStyle(shared());
    // Both pointers are held bare, so owner has to live as long as the menu can open. A menu that
    // is a child of its owner meets this.
    const auto follow = [menu, owner] {
        menu->setFont(owner->font());
        menu->setProperty(Theme::darkAppearanceProperty, Theme::isDark(owner));
    };
    // Run once now, so the font and appearance are right before the first opening, then again at
    // each opening to catch later changes.
    follow();
    QObject::connect(menu, &QMenu::aboutToShow, menu, follow);
}

NulvaMenuStyle* NulvaMenuStyle::shared()
{
    // Created on first use and not deleted, so it outlasts the widgets that point to it.
    static NulvaMenuStyle* const style = new NulvaMenuStyle;
    return style;
}

int NulvaMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return margin;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize NulvaMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                       const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return {size.width(), separatorHeight};
    // The size Qt offers is ignored for options. A title 60 wide gives 10 + 22 + 60 + 10 = 102.
    // The check column is counted for unchecked options too, so all titles line up.
    const int title = QFontMetrics(item->font).horizontalAdvance(titleOf(*item));
    return {endPadding + checkColumn + title + endPadding, rowHeight};
}

void NulvaMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    switch (element) {
    case PE_PanelMenu:
        painter->fillRect(option->rect, Theme::color(ThemeColor::background, Theme::isDark(widget)));
        return;
    case PE_FrameMenu:
        painter->save();
        painter->setPen(Theme::color(ThemeColor::border, Theme::isDark(widget)));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel line is centred on its path, so the path is moved in by half a pixel: in a
        // rectangle 100 wide it runs from 0.5 to 99.5 and the line fills the outermost pixels.
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void NulvaMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    const bool dark = Theme::isDark(widget);
    if (element == CE_MenuEmptyArea) {
        painter->fillRect(option->rect, Theme::color(ThemeColor::background, dark));
        return;
    }
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row(item->rect);
    // The ground is painted under each row first, because the raised row's rounded corners leave
    // some of it showing.
    painter->fillRect(row, Theme::color(ThemeColor::background, dark));
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        painter->setPen(Theme::color(ThemeColor::hairline, dark));
        const qreal y = row.center().y();
        painter->drawLine(QPointF(row.left() + endPadding, y), QPointF(row.right() - endPadding, y));
        painter->restore();
        return;
    }
    const bool enabled = item->state & State_Enabled;
    // Qt marks the current row as selected, whether by pointer or keyboard; a disabled one is not
    // raised.
    const bool hovered = enabled && (item->state & State_Selected);
    // Texts and the mark are made readable on the raised row, the ground they reach.
    if (hovered)
        ContinuousCorners::paint(*painter, row, rowRadius, Theme::color(ThemeColor::surfaceRaised, dark), std::nullopt);
    if (item->checked) {
        // The mark spans 10 to 24 from the row's left and the title starts at 32, which leaves a
        // gap of 8.
        const QRectF mark(row.left() + endPadding, row.top(), checkSize, row.height());
        Symbols::paint(*painter, mark, "checkmark", checkSize,
                       ThemeGround::textColor(ThemeColor::accent, ThemeColor::surfaceRaised, dark));
    }
    painter->setFont(item->font);
    painter->setPen(ThemeGround::textColor(enabled ? ThemeColor::primaryText : ThemeColor::tertiaryText,
                                           ThemeColor::surfaceRaised, dark));
    const QRectF title = row.adjusted(endPadding + checkColumn, 0, -endPadding, 0);
    painter->drawText(title, int(Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine), titleOf(*item));
    painter->restore();
}

} // namespace nulva
