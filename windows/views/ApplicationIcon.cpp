/*
 * Looks an icon up through a chain of fallbacks and paints the result. find() may still return a
 * null icon, and paint() answers that with a drawn tile, so the result of one can go straight into
 * the other.
 */
#include "windows/views/ApplicationIcon.h"

#include <algorithm>

#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

// Both are fractions of the tile's side: a side of 50 gives a radius of 11 and a symbol of 31.
constexpr qreal standInRadius = 0.22;
constexpr qreal standInSymbol = 0.62;

// A file that loads as an image; QIcon would take a broken one and draw nothing.
QIcon fromFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return {};
    QIcon icon(path);
    return icon.pixmap(QSize(16, 16)).isNull() ? QIcon() : icon;
}

} // namespace

QIcon ApplicationIcon::find(const std::string& icon)
{
    const QString name = QString::fromStdString(icon);
    QIcon found;
    // Only a leading slash makes it a file; a relative path would be looked up as a theme name.
    if (name.startsWith(QLatin1Char('/')))
        found = fromFile(name);
    else if (!name.isEmpty())
        found = QIcon::fromTheme(name);
    // Reached by an empty name, an unknown theme name and an unreadable file alike.
    if (found.isNull())
        found = QIcon::fromTheme(QString::fromLatin1(genericName));
    return found;
}

void ApplicationIcon::paint(QPainter& painter, const QRectF& rect, const QIcon& icon, const QWidget* widget)
{
    if (!icon.isNull()) {
        icon.paint(&painter, rect.toAlignedRect());
        return;
    }
    // The caller's painter gets its render hints back afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The largest centred square: a rect of 40 by 24 gives a tile of 24, starting 8 in.
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF tile(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    ContinuousCorners::paint(painter, tile, standInRadius * side, Theme::color(ThemeColor::track, widget),
                             Theme::color(ThemeColor::border, widget));
    Symbols::paint(painter, tile, "square.grid.2x2", standInSymbol * side, Theme::color(ThemeColor::tertiaryText, widget));
    painter.restore();
}

} // namespace nulva
