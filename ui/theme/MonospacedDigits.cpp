/*
 * Measures and draws text with its digits in cells of equal width, so a changing number does not
 * shift the text around it. Both width and draw split the text with forEachRun and take the cell
 * from digitCell; they must advance alike, or the measured width no longer fits what is drawn.
 */
#include "ui/theme/MonospacedDigits.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

namespace nulva {

namespace {

// Digits of other scripts count as text, as digitCell measures just these ten.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int digitCell(const QFontMetrics& metrics)
{
    int widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

// Calls draw(run, isDigit) for each run of digits or of other text, in order.
template<typename Draw>
void forEachRun(const QString& text, Draw draw)
{
    qsizetype start = 0;
    while (start < text.size()) {
        // "1:05" splits into "1", ":" and "05"; empty text gives no run and so a width of 0.
        const bool digits = isDigit(text.at(start));
        qsizetype end = start;
        while (end < text.size() && isDigit(text.at(end)) == digits)
            ++end;
        draw(text.mid(start, end - start), digits);
        start = end;
    }
}

} // namespace

int MonospacedDigits::width(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    const int cell = digitCell(metrics);
    int width = 0;
    forEachRun(text, [&](const QString& run, bool digits) {
        // With a cell of 8 and a colon of 3, "1:05" takes 8 + 3 + 16 = 27.
        width += digits ? cell * int(run.size()) : metrics.horizontalAdvance(run);
    });
    return width;
}

void MonospacedDigits::draw(QPainter& painter, const QPointF& origin, const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    const int cell = digitCell(metrics);
    painter.save();
    painter.setFont(font);
    qreal x = origin.x();
    forEachRun(text, [&](const QString& run, bool digits) {
        if (!digits) {
            painter.drawText(QPointF(x, origin.y()), run);
            x += metrics.horizontalAdvance(run);
            return;
        }
        for (const QChar digit : run) {
            // Centres a narrow digit: one 5 wide in a cell of 8 starts 1.5 in.
            painter.drawText(QPointF(x + (cell - metrics.horizontalAdvance(digit)) / 2.0, origin.y()), QString(digit));
            x += cell;
        }
    });
    painter.restore();
}

} // namespace nulva
