#pragma once

#include <QProxyStyle>

class QMenu;
class QWidget;

namespace nulva {

// A dropdown's list of options in the theme: the window's ground with a hairline rim, each
// option in the control's own font and the primary text colour, a raised row under the
// pointer, and a check mark (not a box) before the selected option. The menu's appearance is
// its owner's, taken each time it opens. Everything else is the base style's.
class NulvaMenuStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // Points: a row's height, the column the check mark stands in, the padding at the ends.
    static constexpr int rowHeight = 26;
    static constexpr int checkColumn = 22;
    static constexpr int endPadding = 10;
    static constexpr int margin = 4;
    static constexpr int checkSize = 14;

    // Gives menu this look, in owner's font, and its appearance whenever it opens.
    static void apply(QMenu* menu, QWidget* owner);
    static NulvaMenuStyle* shared();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    NulvaMenuStyle() = default;
};

} // namespace nulva
