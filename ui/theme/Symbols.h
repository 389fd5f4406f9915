#pragma once

#include <string_view>

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace nulva {

// The symbols of platform::SymbolTable drawn with the desktop's Material Icons font.
class Symbols {
public:
    Symbols() = delete;

    // Loads the font once; false (logged once) when it is not installed.
    static bool isAvailable();
    static QString family();

    // Draws symbol centred in rect, about size pixels across, in color. Nothing without the font or for
    // an unknown name (logged once per name).
    static void paint(QPainter& painter, const QRectF& rect, std::string_view symbol, qreal size, const QColor& color);
};

} // namespace nulva
