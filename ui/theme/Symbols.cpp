#include "ui/theme/Symbols.h"

#include <iterator>
#include <mutex>
#include <set>
#include <string>

#include <QFont>
#include <QFontDatabase>
#include <QPainter>

#include "platform/foundation/Log.h"

namespace nulva {

namespace {

// Symbols without an exact counterpart take the nearest look: a walking figure for the
// motion figure, earbuds for the AirPods Pro, a reclined seat for the seated figure.
constexpr Symbols::Entry table[] = {
    {"airpods.pro", "earbuds", 0xF003},
    {"bell.slash", "notifications_off", 0xE7F6},
    {"chevron.left", "chevron_left", 0xE5CB},
    {"figure.seated.side", "airline_seat_recline_normal", 0xE637},
    {"figure.walk.motion", "directions_walk", 0xE536},
    {"headphones", "headphones", 0xF01F},
    {"pause.circle", "pause_circle_outline", 0xE036},
    {"xmark", "close", 0xE5CD},
};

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
    static const LoadedFont loaded = [] {
        LoadedFont result;
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(Symbols::fontPath));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (families.isEmpty()) {
            logger().error(std::string("Symbol font not found at ") + Symbols::fontPath + "; symbols are not drawn");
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

std::optional<char16_t> Symbols::codePoint(std::string_view symbol)
{
    for (const Entry& entry : table) {
        if (entry.symbol == symbol)
            return entry.codePoint;
    }
    return std::nullopt;
}

const Symbols::Entry* Symbols::begin()
{
    return std::begin(table);
}

const Symbols::Entry* Symbols::end()
{
    return std::end(table);
}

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
    const std::optional<char16_t> glyph = codePoint(symbol);
    if (!glyph) {
        reportUnknown(symbol);
        return;
    }
    if (!isAvailable() || size <= 0)
        return;
    // A symbol of size s fills about s: the font draws its icons inside 20 of every 24 units.
    QFont font(family());
    font.setPixelSize(qMax(1, qRound(size * 24 / 20)));
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, QString(QChar(*glyph)));
    painter.restore();
}

} // namespace nulva
