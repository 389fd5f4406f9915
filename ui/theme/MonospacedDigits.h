#pragma once

#include <QPointF>
#include <QString>

class QFont;
class QPainter;

namespace nulva {

// Figures in a cell each, as wide as the font's widest digit, so that counts and percentages
// do not jitter as they change: the font has tabular figures, but Qt 6.4 cannot switch them
// on. Other characters keep their own width. One line.
class MonospacedDigits {
public:
    MonospacedDigits() = delete;

    // In whole pixels, as layouts measure.
    static int width(const QFont& font, const QString& text);
    // text with its baseline starting at origin.
    static void draw(QPainter& painter, const QPointF& origin, const QFont& font, const QString& text);
};

} // namespace nulva
