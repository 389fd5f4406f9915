/*
 * Gives scroll bars a slim rounded handle with no arrow buttons and no painted groove. handleSpan
 * is the one source of the handle's position and length: subControlRect turns it into rectangles,
 * and both hit testing and drawing ask subControlRect, so what is clicked and what is seen stay
 * together. Requests about other controls go to the base style. The style keeps no state of its
 * own, so apply can share one instance among all the bars.
 */
#include "ui/theme/NulvaScrollBarStyle.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include "ui/theme/Theme.h"

namespace nulva {

namespace {

constexpr qreal handleEndInset = 2;

// Where the handle starts along the bar and how long it is, as the base style reckons it but
// over the whole bar (there are no arrow buttons).
struct HandleSpan {
    int start = 0;
    int length = 0;
};

HandleSpan handleSpan(const QStyleOptionSlider& bar)
{
    const int length = bar.orientation == Qt::Horizontal ? bar.rect.width() : bar.rect.height();
    // Reckoned in 64 bits, since the distance between two extreme int values, or a page step times
    // the length, can overflow an int.
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    // With nothing to scroll the handle fills the bar.
    int handle = length;
    if (range > 0) {
        // The handle is to the bar as the page is to the whole content. A bar 200 long with a
        // range of 300 and a page step of 100 gives 100 * 200 / 400 = 50.
        handle = int(qint64(bar.pageStep) * length / (range + bar.pageStep));
        // The lower bound is itself limited to the bar's length, because std::clamp needs its
        // lower bound not to exceed the upper one. A bar shorter than the minimum is filled by its
        // handle.
        handle = std::clamp(handle, std::min(NulvaScrollBarStyle::minimumHandleLength, length), length);
    }
    // Only the room the handle leaves free is shared out. With a length of 200 and a handle of 50,
    // position 150 of 0 to 300 starts at 75. The slider position is used instead of the value, so
    // the handle follows a drag even when the value waits for the release.
    const int start =
        QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - handle, bar.upsideDown);
    return {start, handle};
}

} // namespace

void NulvaScrollBarStyle::apply(QAbstractScrollArea* area)
{
    // Only the bars the area has now are styled; a bar put in later needs another call.
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        bar->setStyle(shared());
        // Makes Qt repaint the bar when the pointer enters or leaves, which the handle's change of
        // colour depends on.
        bar->setAttribute(Qt::WA_Hover);
    }
}

NulvaScrollBarStyle* NulvaScrollBarStyle::shared()
{
    static NulvaScrollBarStyle* const style = new NulvaScrollBarStyle;
    return style;
}

QRectF NulvaScrollBarStyle::handleRect(const QRect& slider, Qt::Orientation orientation)
{
    // Centred across the bar, a little in from the ends of its part.
    const QRectF part(slider);
    // A slider part 40 long gives a handle 36 long that starts 2 in. This affects drawing only:
    // the whole part still takes the pointer.
    if (orientation == Qt::Horizontal)
        return {part.left() + handleEndInset, part.center().y() - handleBreadth / 2.0,
                part.width() - 2 * handleEndInset, qreal(handleBreadth)};
    return {part.center().x() - handleBreadth / 2.0, part.top() + handleEndInset, qreal(handleBreadth),
            part.height() - 2 * handleEndInset};
}

int NulvaScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return extent;
    case PM_ScrollBarSliderMin:
        return minimumHandleLength;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int NulvaScrollBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                   QStyleHintReturn* returnData) const
{
    // Always drawn, never fading in and out over the content.
    if (hint == SH_ScrollBar_Transient)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect NulvaScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                          const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, part, widget);
    const QRect& whole = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const HandleSpan span = handleSpan(*bar);
    const auto along = [&](int from, int length) {
        return horizontal ? QRect(whole.x() + from, whole.y(), length, whole.height())
                          : QRect(whole.x(), whole.y() + from, whole.width(), length);
    };
    // The two page parts and the slider cover the bar without gap or overlap. For a length of 200,
    // a start of 75 and a handle of 50 they are 0 to 75, 75 to 125 and 125 to 200.
    const int total = horizontal ? whole.width() : whole.height();
    QRect rect;
    switch (part) {
    case SC_ScrollBarGroove:
        rect = whole;
        break;
    case SC_ScrollBarSlider:
        rect = along(span.start, span.length);
        break;
    case SC_ScrollBarSubPage:
        rect = along(0, span.start);
        break;
    case SC_ScrollBarAddPage:
        rect = along(span.start + span.length, total - span.start - span.length);
        break;
    default:
        // No arrow buttons.
        return {};
    }
    // Mirrors a horizontal bar in right-to-left layouts. A vertical bar's parts span its full
    // width, so they stay as they are.
    return visualRect(bar->direction, whole, rect);
}

QStyle::SubControl NulvaScrollBarStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                              const QPoint& pos, const QWidget* widget) const
{
    if (control != CC_ScrollBar || !qstyleoption_cast<const QStyleOptionSlider*>(option))
        return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
    // The groove comes last because it covers the whole bar and would otherwise hide the other
    // parts from the test.
    for (const SubControl part : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage, SC_ScrollBarGroove}) {
        const QRect rect = subControlRect(control, option, part, widget);
        // A part of no length, such as the one before the handle at the minimum, is not valid and
        // is passed over.
        if (rect.isValid() && rect.contains(pos))
            return part;
    }
    return SC_None;
}

void NulvaScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                             QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // A bar that cannot scroll shows nothing at all, not even a full-length handle.
    if (!(bar->subControls & SC_ScrollBarSlider) || bar->minimum == bar->maximum)
        return;
    // The handle must be the pressed part: holding the button on the groove is no drag. A drag
    // keeps the active colour even after the pointer has left the bar.
    const bool dragged = (bar->state & State_Sunken) && (bar->activeSubControls & SC_ScrollBarSlider);
    const bool active = dragged || (bar->state & State_MouseOver);
    const QRectF handle = handleRect(subControlRect(control, option, SC_ScrollBarSlider, widget), bar->orientation);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::color(active ? ThemeColor::secondaryText : ThemeColor::tertiaryText, widget));
    // A radius of half the breadth makes the ends half circles.
    painter->drawRoundedRect(handle, handleBreadth / 2.0, handleBreadth / 2.0);
    painter->restore();
}

} // namespace nulva
