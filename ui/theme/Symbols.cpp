/*
 * Draws named symbols as single glyphs of an icon font. paint looks the name up in
 * platform::SymbolTable, then has the font loaded on first use and draws the glyph centred in the
 * rectangle. The load result and the names already reported live in function-local statics, so a
 * missing font or an unknown name is logged once and not at each repaint.
 */
#include "ui/theme/Symbols.h"

#include <mutex>
#include <set>
#include <string>

#include <QFont>
#include <QFontDatabase>
#include <QPainter>

#include "platform/foundation/Log.h"
#include "platform/symbols/SymbolTable.h"

namespace nulva {

namespace {

const platform::Logger& logger()
{
    static const platform::Logger log("studio.quorvale.Nulva", "app");
    return log;
}

struct LoadedFont {
    bool available = false;
    QString family;
};

const LoadedFont& loadedFont()
{
    // Runs once, at the first call, and a failure is kept too: a font installed later is not
    // picked up until the program restarts.
    static const LoadedFont loaded = [] {
        LoadedFont result;
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(platform::SymbolTable::fontPath));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (families.isEmpty()) {
            logger().error(std::string("Symbol font not found at ") + platform::SymbolTable::fontPath
                           + "; symbols are not drawn");
            return result;
        }
        result.available = true;
        result.family = families.front();
        return result;
    }();
    return loaded;
}

void reportUnknown(std::string_view symbol)
{
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    const std::lock_guard lock(mutex);
    if (reported.insert(std::string(symbol)).second)
        logger().error("No glyph for symbol " + std::string(symbol));
}

} // namespace

bool Symbols::isAvailable()
{
    return loadedFont().available;
}

QString Symbols::family()
{
    return loadedFont().family;
}

void Symbols::paint(QPainter& painter, const QRectF& rect, std::string_view symbol, qreal size, const QColor& color)
{
    const std::optional<char16_t> glyph = platform::SymbolTable::codePoint(symbol);
    if (!glyph) {
        reportUnknown(symbol);
        return;
    }
    if (!isAvailable() || size <= 0)
        return;
    // A symbol of size s fills about s: the font draws its icons inside 20 of every 24 units.
    QFont font(family());
    // Size 20 gives a 24-pixel font. A size of 0.3 would round to 0, which setPixelSize does not
    // accept, hence the floor of 1.
    font.setPixelSize(qMax(1, qRound(size * 24 / 20)));
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, QString(QChar(*glyph)));
    painter.restore();
}

} // namespace nulva
