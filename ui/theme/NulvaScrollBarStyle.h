#pragma once

#include <QProxyStyle>
#include <QRectF>

class QAbstractScrollArea;

namespace nulva {

// The windows' scroll bars in the theme's colours: no groove and no arrow buttons, only a
// capsule handle in the tertiary text colour (the secondary while the pointer is on the bar or
// drags it), which stands out from the window in both appearances. The base style's handle
// takes the button colour and is white on the light window. Everything but the drawing and the
// bar's geometry is the base style's.
class NulvaScrollBarStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // The bar's breadth, the handle's, and its shortest length.
    static constexpr int extent = 12;
    static constexpr int handleBreadth = 6;
    static constexpr int minimumHandleLength = 24;

    // Gives both scroll bars of area this look.
    static void apply(QAbstractScrollArea* area);
    // The one the bars share, made on first use and kept for the program's life (a widget
    // does not own its style).
    static NulvaScrollBarStyle* shared();

    // The handle as drawn in the slider's part of the bar.
    static QRectF handleRect(const QRect& slider, Qt::Orientation orientation);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& pos,
                                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    NulvaScrollBarStyle() = default;
};

} // namespace nulva
