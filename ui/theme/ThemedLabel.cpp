#include "ui/theme/ThemedLabel.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "ui/theme/Theme.h"

namespace nulva {

ThemedLabel::ThemedLabel(const QFont& font, ThemeColor role, QWidget* parent)
    : QLabel(parent)
    , m_role(role)
{
    setFont(font);
    applyColor();
}

void ThemedLabel::setRole(ThemeColor role)
{
    m_role = role;
    applyColor();
}

void ThemedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The window took another look; setting an equal palette again sends nothing.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyColor();
}

void ThemedLabel::showEvent(QShowEvent* event)
{
    applyColor();
    QLabel::showEvent(event);
}

void ThemedLabel::setMonospacedDigits(bool on)
{
    m_monospacedDigits = on;
    updateGeometry();
    update();
}

namespace {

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
        const bool digits = isDigit(text.at(start));
        qsizetype end = start;
        while (end < text.size() && isDigit(text.at(end)) == digits)
            ++end;
        draw(text.mid(start, end - start), digits);
        start = end;
    }
}

} // namespace

int ThemedLabel::monospacedWidth(const QString& text) const
{
    const QFontMetrics metrics(font());
    const int cell = digitCell(metrics);
    int width = 0;
    forEachRun(text, [&](const QString& run, bool digits) {
        width += digits ? cell * int(run.size()) : metrics.horizontalAdvance(run);
    });
    return width;
}

QSize ThemedLabel::sizeHint() const
{
    if (!m_monospacedDigits)
        return QLabel::sizeHint();
    const QMargins margins = contentsMargins();
    return {monospacedWidth(text()) + margins.left() + margins.right(),
            QFontMetrics(font()).height() + margins.top() + margins.bottom()};
}

QSize ThemedLabel::minimumSizeHint() const
{
    return m_monospacedDigits ? sizeHint() : QLabel::minimumSizeHint();
}

// Resolved again when drawn: the window's appearance may have changed without a new palette.
void ThemedLabel::paintEvent(QPaintEvent* event)
{
    applyColor();
    if (!m_monospacedDigits) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const int cell = digitCell(metrics);
    const QRect area = contentsRect();
    const int baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
    int x = area.left();
    forEachRun(text(), [&](const QString& run, bool digits) {
        if (!digits) {
            painter.drawText(x, baseline, run);
            x += metrics.horizontalAdvance(run);
            return;
        }
        for (const QChar digit : run) {
            painter.drawText(x + (cell - metrics.horizontalAdvance(digit)) / 2, baseline, QString(digit));
            x += cell;
        }
    });
}

void ThemedLabel::applyColor()
{
    const QColor color = Theme::color(m_role, this);
    if (palette().color(QPalette::WindowText) == color && palette().isBrushSet(QPalette::Active, QPalette::WindowText))
        return;
    QPalette themed = palette();
    themed.setColor(QPalette::WindowText, color);
    themed.setColor(QPalette::Text, color);
    setPalette(themed);
}

} // namespace nulva
