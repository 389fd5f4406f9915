#pragma once

#include <optional>
#include <string_view>

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace nulva {

// The system-symbol names the views use, drawn from the Material Icons font of the
// desktop (never copied into the program): each name is one code point of that font.
class Symbols {
public:
    Symbols() = delete;

    static constexpr const char* fontPath =
        "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

    struct Entry {
        std::string_view symbol;
        // The icon's name in the font's own code-point list.
        std::string_view materialName;
        char16_t codePoint;
    };

    // Nothing for a name without a glyph.
    static std::optional<char16_t> codePoint(std::string_view symbol);
    static const Entry* begin();
    static const Entry* end();

    // Loads the font once; false (logged once) when it is not installed.
    static bool isAvailable();
    static QString family();

    // Draws symbol centred in rect, about size pixels across, in color. Nothing without the font or for
    // an unknown name (logged once per name).
    static void paint(QPainter& painter, const QRectF& rect, std::string_view symbol, qreal size, const QColor& color);
};

} // namespace nulva
