/*
 * Runs the text through Qt's line breaker in the tooltip font and joins the resulting pieces with
 * newlines.
 */
#include "ui/theme/WrappedToolTip.h"

#include <QStringList>
#include <QTextLayout>
#include <QToolTip>

namespace nulva {

QString WrappedToolTip::of(const QString& text, int width)
{
    QStringList lines;
    QTextLayout layout(text, QToolTip::font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // A line's range can include the space it was broken at, hence the trim.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

} // namespace nulva
