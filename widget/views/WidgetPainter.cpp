/*
 * Draws one widget entry into a rectangle: a ready snapshot in the small or the medium form, the
 * other states as a message. Each form first measures its texts, passes the heights to
 * WidgetLayout and draws into the rectangles that come back, so a text has to be measured and
 * drawn with matching fonts. The helpers leave their pen, brush and font set on the painter; each
 * sets what it needs, and paintWidget restores the caller's state at the end.
 */
#include "widget/views/WidgetPainter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTextLayout>

#include "platform/foundation/TextCase.h"
#include "platform/symbols/SymbolTable.h"
#include "widget/WidgetLayout.h"
#include "widget/WidgetStrings.h"

namespace nulva {

namespace {

QRectF toQt(const WidgetRect& rect)
{
    return QRectF(rect.x, rect.y, rect.width, rect.height);
}

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

// Inter for every text, Noto CJK for Japanese, DejaVu for whatever else Inter lacks; sizes in
// logical pixels. No rounded face on Debian has the weights, so "rounded" texts use Inter too.
QFont textFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("DejaVu Sans")});
    // Qt accepts only pixel sizes above zero.
    font.setPixelSize(std::max(pixelSize, 1));
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Both forms take the caption's height from this font and drawCaption draws with it, so a change
// here moves the layout along.
QFont captionFont()
{
    QFont font = textFont(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

// Figures each in a cell as wide as the widest digit, so that a changing number keeps its
// width; other characters keep their own.
double digitCell(const QFontMetricsF& metrics)
{
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

// Has to add up the same advances as drawTabular, because callers centre and clip by this sum.
// With a cell of 8 and a point 3 wide, "0.5" measures 8 + 3 + 8 = 19.
double tabularWidth(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const double cell = digitCell(metrics);
    double width = 0;
    for (const QChar c : text)
        width += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    return width;
}

// Draws with the pen the caller has set. The baseline is a copy that moves right with each
// character.
void drawTabular(QPainter& painter, QPointF baseline, const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const double cell = digitCell(metrics);
    painter.setFont(font);
    for (const QChar c : text) {
        const double advance = metrics.horizontalAdvance(c);
        if (c.isDigit()) {
            // The digit is centred in its cell: a "1" that is 5 wide in a cell of 8 starts 1.5
            // further right.
            painter.drawText(QPointF(baseline.x() + (cell - advance) / 2, baseline.y()), QString(c));
            baseline.rx() += cell;
        } else {
            painter.drawText(baseline, QString(c));
            baseline.rx() += advance;
        }
    }
}

// The largest whole pixel size from size down to size × minimumScale at which text fits
// width on one line; the smallest when none does.
QFont fittingFont(QFont font, const QString& text, double width, double minimumScale, bool tabular)
{
    const int largest = font.pixelSize();
    // Rounded up so that the size does not fall below the scale: 20 at 0.6 gives 12, and 13 at 0.8
    // gives 10.4 and so 11.
    const int smallest = std::max(1, static_cast<int>(std::ceil(largest * minimumScale)));
    for (int size = largest; size >= smallest; --size) {
        font.setPixelSize(size);
        const double needed = tabular ? tabularWidth(font, text) : QFontMetricsF(font).horizontalAdvance(text);
        if (needed <= width)
            return font;
    }
    font.setPixelSize(smallest);
    return font;
}

// One line in rect, vertically centred, elided at the end when it is still too wide.
void drawLine(QPainter& painter, const QRectF& rect, const QFont& font, const QString& text, const QColor& color,
              Qt::Alignment horizontal = Qt::AlignLeft)
{
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(rect.width(), 0.0));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, horizontal | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// Lines of text wrapped to width, at most maxLines (all when 0), the last one elided when the
// text goes on.
QStringList wrappedLines(const QFont& font, const QString& text, double width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks inside a word when the word alone is wider than the line, so that a long one does not
    // run out of the rectangle.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Setting the width is what breaks the line, so its length can be read only afterwards.
        // The minimum of 1 keeps a width of zero or less away from the layout.
        line.setLineWidth(std::max(width, 1.0));
        // On the last line allowed, all the remaining text is taken instead of the wrapped piece,
        // and it is elided only if it is too wide. With maxLines 2 this happens once one line is
        // stored. simplified turns line breaks in the rest into spaces, so that it stays one line.
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, std::max(width, 0.0));
            break;
        }
        // The space at the break belongs to the line before it and would push a centred line off
        // the middle.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// The largest size down to minimumScale at which text wraps into maxLines without breaking a word.
QFont fittingWrappedFont(QFont font, const QString& text, double width, int maxLines, double minimumScale)
{
    const int largest = font.pixelSize();
    const int smallest = std::max(1, static_cast<int>(std::ceil(largest * minimumScale)));
    for (int size = largest; size >= smallest; --size) {
        font.setPixelSize(size);
        QTextLayout layout(text, font);
        QTextOption option;
        // WordWrap does not break inside a word, unlike the mode in wrappedLines. A word that is
        // too long therefore gives a line wider than width, which the test below uses to reject
        // the size.
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        bool fits = true;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(width, 1.0));
            // Half a pixel is allowed for rounding: at a width of 100, a line of 100.4 still fits.
            fits = fits && line.naturalTextWidth() <= width + 0.5;
            ++count;
        }
        layout.endLayout();
        if (fits && count <= maxLines)
            return font;
    }
    // At this size the text may still need more lines or a broken word; wrappedLines, called with
    // the same font, then breaks and elides it.
    font.setPixelSize(smallest);
    return font;
}

void drawLines(QPainter& painter, const QRectF& rect, const QFont& font, const QStringList& lines,
               const QColor& color, Qt::Alignment horizontal)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    double y = rect.top();
    for (const QString& line : lines) {
        painter.drawText(QRectF(rect.left(), y, rect.width(), metrics.height()),
                         horizontal | Qt::AlignVCenter | Qt::TextSingleLine, line);
        // Steps by the line spacing, as linesHeight counts it, so the lines fill exactly the
        // height the layout was given.
        y += metrics.lineSpacing();
    }
}

// The first line counts with its height and each further one with the line spacing: at 15 and 16,
// three lines take 15 + 2 × 16 = 47.
double linesHeight(const QFont& font, int count)
{
    const QFontMetricsF metrics(font);
    return count <= 0 ? 0.0 : metrics.height() + (count - 1) * metrics.lineSpacing();
}

void drawCaption(QPainter& painter, const QRectF& rect, const std::string& label, WidgetAppearance appearance)
{
    // Upper case depends on the language (in Turkish, i becomes İ), so the language goes along
    // with the label.
    const QString text = qt(platform::upperCasedForUI(label, WidgetStrings::language()));
    drawLine(painter, rect, captionFont(), text, widgetColor(WidgetPalette::secondaryText, appearance));
}

void drawRing(QPainter& painter, const WidgetRect& frame, const WidgetSnapshot& snapshot, WidgetAppearance appearance)
{
    const WidgetLayout::Ring ring = WidgetLayout::ring(frame, WidgetLayout::lineWidth, snapshot.score);
    const QRectF circle = toQt(ring.circle);
    QPen track(widgetColor(WidgetPalette::track, appearance), WidgetLayout::lineWidth, Qt::SolidLine, Qt::FlatCap,
               Qt::MiterJoin);
    painter.setPen(track);
    // Without a brush the ellipse stays an outline; one left over from earlier drawing would fill
    // the ring.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    if (ring.arcFraction > 0) {
        // The round caps reach half a line width past both ends of the arc.
        QPen arc(widgetColor(WidgetLook::scoreColor(snapshot.score), appearance), WidgetLayout::lineWidth,
                 Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        painter.setPen(arc);
        // From twelve o'clock clockwise; Qt counts sixteenths of a degree, anticlockwise.
        const int span = static_cast<int>(std::lround(ring.arcFraction * 360 * 16));
        // A closed ellipse has no ends, so no caps overlap at the top.
        if (span >= 360 * 16)
            painter.drawEllipse(circle);
        else
            painter.drawArc(circle, 90 * 16, -span);
    }

    const QRectF label = toQt(ring.label);
    const QString text = qt(snapshot.scoreText);
    // Shrinks the score text from 20 down to at most 12 pixels, measured with digit cells as
    // drawTabular will set it.
    const QFont font = fittingFont(textFont(20, QFont::Bold), text, label.width(), 0.6, true);
    const double width = tabularWidth(font, text);
    painter.setPen(widgetColor(WidgetPalette::primaryText, appearance));
    // The text can be wider than the label only at the smallest size. It is then drawn as an
    // ordinary line, which can be elided, while drawTabular would run over the ring.
    if (width <= label.width() + 0.5) {
        const QFontMetricsF metrics(font);
        // The baseline lies half of ascent minus descent below the centre, which centres the
        // font's height: with 19 and 5 it is 7 lower, and the text reaches from 12 above to 12
        // below.
        const QPointF baseline(label.center().x() - width / 2,
                               label.center().y() + (metrics.ascent() - metrics.descent()) / 2);
        drawTabular(painter, baseline, font, text);
    } else {
        drawLine(painter, label, font, text, widgetColor(WidgetPalette::primaryText, appearance), Qt::AlignHCenter);
    }
}

void paintSmall(QPainter& painter, const WidgetRect& bounds, const WidgetSnapshot& snapshot,
                WidgetAppearance appearance)
{
    const double width = std::max(bounds.width - 2 * WidgetLayout::smallPadding, 0.0);
    const QString headline = qt(snapshot.headline);
    // The headline first shrinks, from 12 to no less than 10 pixels, and only then loses text. The
    // font has to be settled before wrapping, because the line breaks depend on it.
    const QFont headlineFont = fittingWrappedFont(textFont(12, QFont::DemiBold), headline, width,
                                                  WidgetLayout::smallHeadlineLines, 0.8);
    const QStringList lines = wrappedLines(headlineFont, headline, width, WidgetLayout::smallHeadlineLines);
    // The layout gets the height of the lines really used, so a short headline does not claim the
    // room of a full one.
    const auto layout = WidgetLayout::small(bounds, QFontMetricsF(captionFont()).height(),
                                            linesHeight(headlineFont, static_cast<int>(lines.size())));
    drawCaption(painter, toQt(layout.caption), snapshot.todayLabel, appearance);
    drawRing(painter, layout.ring, snapshot, appearance);
    drawLines(painter, toQt(layout.headline), headlineFont, lines, widgetColor(WidgetPalette::primaryText, appearance),
              Qt::AlignLeft);
}

void paintMedium(QPainter& painter, const WidgetRect& bounds, const WidgetSnapshot& snapshot,
                 WidgetAppearance appearance)
{
    const QFont rowFont = textFont(11, QFont::Normal);
    const QFont rowStrong = textFont(11, QFont::DemiBold);
    WidgetLayout::TextHeights heights;
    heights.caption = QFontMetricsF(captionFont()).height();
    // Measured at the full 13 pixels although the headline may be drawn at 12 or 11, so the rows
    // do not shift with the length of the text.
    heights.headline = QFontMetricsF(textFont(13, QFont::DemiBold)).height();
    // The row holds texts in both weights, so it takes the taller of the two.
    heights.loadRow = std::max(QFontMetricsF(rowFont).height(), QFontMetricsF(rowStrong).height());
    const auto layout = WidgetLayout::medium(bounds, heights, snapshot.load);

    drawRing(painter, layout.ring, snapshot, appearance);
    drawCaption(painter, toQt(layout.caption), snapshot.todayLabel, appearance);
    const QString headline = qt(snapshot.headline);
    drawLine(painter, toQt(layout.headline),
             fittingFont(textFont(13, QFont::DemiBold), headline, layout.headline.width, 0.8, false), headline,
             widgetColor(WidgetPalette::primaryText, appearance));

    // Label, value and band title side by side; whatever does not fit is cut short.
    const QColor band = widgetColor(WidgetLook::loadBandColor(snapshot.loadBand), appearance);
    // The row is used up from the left: each part takes its width, then the left edge moves past
    // it. With a label 60 wide and a spacing of 4, the value starts 64 further right.
    QRectF row = toQt(layout.loadRow);
    const QString label = qt(snapshot.loadLabel);
    const double labelWidth = std::min(QFontMetricsF(rowFont).horizontalAdvance(label), row.width());
    drawLine(painter, QRectF(row.left(), row.top(), labelWidth, row.height()), rowFont, label,
             widgetColor(WidgetPalette::secondaryText, appearance));
    // Held at the right edge, so that a label filling the row leaves a width of zero and not a
    // negative one.
    row.setLeft(std::min(row.left() + labelWidth + WidgetLayout::loadRowSpacing, row.right()));
    const QString value = qt(snapshot.loadText);
    const double valueWidth = std::min(tabularWidth(rowStrong, value), row.width());
    if (valueWidth > 0) {
        const QFontMetricsF metrics(rowStrong);
        painter.save();
        // drawTabular does not elide, so the clip cuts a value that is too wide. Intersecting
        // keeps the widget's own clip in force, and the restore below lifts this one before the
        // band title is drawn.
        painter.setClipRect(QRectF(row.left(), row.top(), valueWidth, row.height()), Qt::IntersectClip);
        painter.setPen(widgetColor(WidgetPalette::primaryText, appearance));
        drawTabular(painter, QPointF(row.left(), row.center().y() + (metrics.ascent() - metrics.descent()) / 2),
                    rowStrong, value);
        painter.restore();
    }
    row.setLeft(std::min(row.left() + valueWidth + WidgetLayout::loadRowSpacing, row.right()));
    drawLine(painter, row, rowStrong, qt(snapshot.loadBandTitle), band);

    // Holds for the track, the fill and the bars below: without a pen they keep their exact size
    // and get no outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(widgetColor(WidgetPalette::track, appearance));
    const QRectF track = toQt(layout.loadTrack);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.setBrush(band);
    const QRectF fill = toQt(layout.loadFill);
    // The radius follows the shorter side, because a low load makes the fill narrower than it is
    // high: 4 wide and 6 high gives a radius of 2.
    painter.drawRoundedRect(fill, std::min(fill.height(), fill.width()) / 2, std::min(fill.height(), fill.width()) / 2);

    for (const WidgetLayout::Bar& bar : WidgetLayout::stripBars(layout.strip, snapshot.strip)) {
        painter.setBrush(widgetColor(bar.fill, appearance));
        painter.drawRoundedRect(toQt(bar.rect), bar.cornerRadius, bar.cornerRadius);
    }
}

// The desktop's icon font, loaded once; empty when it is not installed.
const QString& symbolFamily()
{
    // Runs at the first call and keeps its result, an empty one too, so a font installed later is
    // not noticed until the program starts again.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(platform::SymbolTable::fontPath));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QString() : families.front();
    }();
    return family;
}

void paintMessage(QPainter& painter, const WidgetRect& bounds, const std::string& key, WidgetAppearance appearance)
{
    const QFont font = textFont(12, QFont::DemiBold);
    const QString text = qt(WidgetStrings::localized(key));
    // With 0 as the limit the message is wrapped in full and not elided; the layout then gets the
    // height of all its lines.
    const QStringList lines = wrappedLines(font, text, WidgetLayout::messageTextWidth(bounds), 0);
    const auto layout = WidgetLayout::message(bounds, linesHeight(font, static_cast<int>(lines.size())));

    const auto glyph = platform::SymbolTable::codePoint("airpods.pro");
    // Without a code point or the font, only the drawing is skipped. The layout does not depend on
    // either, so the text stays in the same place.
    if (glyph && !symbolFamily().isEmpty()) {
        // The icon font draws its symbols inside 20 of every 24 units.
        QFont symbol(symbolFamily());
        // A symbol meant to be 30 high needs a font of 30 × 24 / 20 = 36 pixels.
        symbol.setPixelSize(static_cast<int>(std::lround(WidgetLayout::symbolSize * 24 / 20)));
        painter.setFont(symbol);
        painter.setPen(widgetColor(WidgetPalette::green, appearance));
        // One QChar holds a single UTF-16 unit, so the symbol's code point has to be no higher
        // than U+FFFF.
        painter.drawText(toQt(layout.symbol), Qt::AlignCenter, QString(QChar(*glyph)));
    }
    drawLines(painter, toQt(layout.text), font, lines, widgetColor(WidgetPalette::primaryText, appearance),
              Qt::AlignHCenter);
}

} // namespace

QColor widgetColor(const WidgetColor& color, WidgetAppearance appearance)
{
    const std::uint32_t value = color.resolve(appearance);
    // The low 24 bits are read as red, green and blue and the top byte is made opaque: 0x3366FF
    // becomes 0xFF3366FF.
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | value));
}

void paintWidget(QPainter& painter, const QRectF& rect, const NulvaWidgetEntry& entry, WidgetFamily family,
                 WidgetAppearance appearance)
{
    // Pairs with the restore at the end, which undoes the hints, the clip, the pen, the brush and
    // the font; a return between the two would leave them on the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Intersecting respects a clip the caller has already set, so a partial repaint stays partial.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, widgetColor(WidgetPalette::background, appearance));

    const WidgetRect bounds{rect.x(), rect.y(), rect.width(), rect.height()};
    switch (entry.state.kind()) {
    case NulvaWidgetState::Kind::ready:
        // A family other than systemMedium is drawn in the small form. The snapshot is
        // dereferenced only in this state; the messages below do without it.
        if (family == WidgetFamily::systemMedium)
            paintMedium(painter, bounds, *entry.state.snapshot(), appearance);
        else
            paintSmall(painter, bounds, *entry.state.snapshot(), appearance);
        break;
    case NulvaWidgetState::Kind::waitingForApp:
        // This key and the one for the stale state are looked up in the string tables, so a
        // renamed key has to change in WidgetStrings::keys() as well.
        paintMessage(painter, bounds, "widget.empty.title", appearance);
        break;
    case NulvaWidgetState::Kind::stale:
        paintMessage(painter, bounds, "widget.stale.title", appearance);
        break;
    }
    painter.restore();
}

} // namespace nulva
