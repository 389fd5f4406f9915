/*
 * Breaks a text into a limited number of lines for the widget's current width and paints them
 * centred. A new text or a resize goes through relayout, which keeps the broken lines that
 * painting and the size hints then read. Heights and paint positions both come from lineHeight, so
 * the space asked for matches what is drawn.
 */
#include "exercises/views/TextLines.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include "ui/theme/Theme.h"

namespace nulva {

TextLines::TextLines(const QFont& font, ThemeColor role, int maximumLines, QWidget* parent)
    : QWidget(parent)
    , m_role(role)
    , m_maximumLines(maximumLines)
{
    setFont(font);
    // The width is given; the text is cut to it, never widening the page.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

int TextLines::lineHeight(const QFont& font)
{
    return int(std::lround(QFontMetricsF(font).height()));
}

QStringList TextLines::breakLines(const QString& text, const QFont& font, int width, int maximumLines)
{
    QStringList lines;
    if (text.isEmpty() || maximumLines <= 0)
        return lines;
    // Without a width there is nothing to break against, so the whole text stands as one line.
    if (width <= 0)
        return {text};
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (int(lines.size()) < maximumLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int end = line.textStart() + line.textLength();
        // The last line allowed takes everything from its start to the end of the text, not just
        // what fitted, so that elidedText sees the overflow and adds the ellipsis. With a maximum
        // of 2 and text for three lines, the line at index 1 is cut.
        if (int(lines.size()) == maximumLines - 1 && end < text.size()) {
            const QFontMetricsF metrics(font);
            lines << metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void TextLines::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    relayout();
}

void TextLines::setRole(ThemeColor role)
{
    m_role = role;
    update();
}

void TextLines::relayout()
{
    const QStringList lines = breakLines(m_text, font(), width(), m_maximumLines);
    // Only a cut text needs the whole of it in a tooltip. Lines of a language written without
    // spaces break between letters, so the comparison leaves the spaces out.
    const auto withoutSpaces = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
    setToolTip(withoutSpaces(lines.join(QString())) == withoutSpaces(m_text) ? QString() : m_text);
    // The size policy ignores the width hint, so only a changed number of lines can alter the
    // layout.
    if (lines.size() != m_lines.size())
        updateGeometry();
    m_lines = lines;
    update();
}

QSize TextLines::sizeHint() const
{
    // An empty text has no lines but still takes the height of one.
    return {QFontMetrics(font()).horizontalAdvance(m_text), int(std::max<qsizetype>(m_lines.size(), 1)) * lineHeight(font())};
}

QSize TextLines::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void TextLines::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void TextLines::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Theme::color(m_role, this));
    const int height = lineHeight(font());
    for (int i = 0; i < int(m_lines.size()); ++i)
        painter.drawText(QRect(0, i * height, width(), height), Qt::AlignHCenter | Qt::AlignVCenter, m_lines[i]);
}

} // namespace nulva
