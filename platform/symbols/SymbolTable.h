#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The system-symbol names the programs draw, each one code point of the desktop's Material
// Icons font (never copied into the program). Both programs draw from this one table.
class SymbolTable {
public:
    SymbolTable() = delete;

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
};

} // namespace platform
