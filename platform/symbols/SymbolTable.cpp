#include "platform/symbols/SymbolTable.h"

#include <iterator>

namespace platform {

namespace {

// Symbols without an exact counterpart take the nearest look: a walking figure for the
// motion figure, earbuds for the AirPods Pro, a reclined seat for the seated figure, a play
// button on a screen for the played rectangle.
constexpr SymbolTable::Entry table[] = {
    {"airpods.pro", "earbuds", 0xF003},
    {"arrow.up", "arrow_upward", 0xE5D8},
    {"bell.slash", "notifications_off", 0xE7F6},
    {"chevron.left", "chevron_left", 0xE5CB},
    {"figure.seated.side", "airline_seat_recline_normal", 0xE637},
    {"figure.walk.motion", "directions_walk", 0xE536},
    {"headphones", "headphones", 0xF01F},
    {"pause.circle", "pause_circle_outline", 0xE036},
    {"play.rectangle", "smart_display", 0xF06A},
    {"xmark", "close", 0xE5CD},
};

} // namespace

std::optional<char16_t> SymbolTable::codePoint(std::string_view symbol)
{
    for (const Entry& entry : table) {
        if (entry.symbol == symbol)
            return entry.codePoint;
    }
    return std::nullopt;
}

const SymbolTable::Entry* SymbolTable::begin()
{
    return std::begin(table);
}

const SymbolTable::Entry* SymbolTable::end()
{
    return std::end(table);
}

} // namespace platform
