#include "platform/symbols/SymbolTable.h"

#include <iterator>

namespace platform {

namespace {

// Symbols without an exact counterpart take the nearest look: a walking figure for the
// motion figure, earbuds for both kinds of AirPods, a reclined seat for the seated figure,
// a figure with raised arms for the cool-down, a figure with its arms down for the standing
// figure (the font's spread-armed figure looks like the cool-down's at a metric's size), a
// moon for the sleeping moon, two bars for the equals sign, a bathroom scale for the weight,
// a window with a title bar for the menu bar, a play button on a screen for the played
// rectangle, a mirror flip for the two mirrored triangles of the side tilt, a stretching
// gymnast for the flexibility figure, a chevron against a bar for the arrow to a line; the
// filled symbols are the font's filled glyphs.
constexpr SymbolTable::Entry table[] = {
    {"airpods", "earbuds", 0xF003},
    {"airpods.gen3", "earbuds", 0xF003},
    {"airpods.pro", "earbuds", 0xF003},
    {"angle", "architecture", 0xEA3B},
    {"arrow.down.circle", "arrow_circle_down", 0xF181},
    {"arrow.down.left", "south_west", 0xF1E5},
    {"arrow.down.right", "south_east", 0xF1E4},
    {"arrow.left.and.right.righttriangle.left.righttriangle.right", "flip", 0xE3E8},
    {"arrow.left.arrow.right", "swap_horiz", 0xE8D4},
    {"arrow.left.to.line", "first_page", 0xE5DC},
    {"arrow.right", "arrow_forward", 0xE5C8},
    {"arrow.triangle.2.circlepath", "sync", 0xE627},
    {"arrow.up", "arrow_upward", 0xE5D8},
    {"arrow.up.and.down", "height", 0xEA16},
    {"arrow.up.left.and.arrow.down.right", "open_in_full", 0xF1CE},
    {"arrow.up.right", "north_east", 0xF1E1},
    {"bell.badge", "notifications_active", 0xE7F7},
    {"bell.slash", "notifications_off", 0xE7F6},
    {"calendar", "calendar_today", 0xE935},
    {"chart.bar.doc.horizontal", "assessment", 0xE85C},
    {"checkmark", "check", 0xE5CA},
    {"checkmark.circle.fill", "check_circle", 0xE86C},
    {"chevron.left", "chevron_left", 0xE5CB},
    {"chevron.right", "chevron_right", 0xE5CC},
    {"chevron.up.chevron.down", "unfold_more", 0xE5D7},
    {"circle.lefthalf.filled", "contrast", 0xEB37},
    {"clock", "schedule", 0xE8B5},
    {"cube", "view_in_ar", 0xE9FE},
    {"cup.and.saucer", "coffee", 0xEFEF},
    {"cup.and.saucer.fill", "local_cafe", 0xE541},
    {"doc.text", "description", 0xE873},
    {"envelope", "mail_outline", 0xE0E1},
    {"equal", "drag_handle", 0xE25D},
    {"exclamationmark.bubble", "feedback", 0xE87F},
    {"exclamationmark.circle.fill", "error", 0xE000},
    {"figure.cooldown", "accessibility_new", 0xE92C},
    {"figure.flexibility", "sports_gymnastics", 0xEBC4},
    {"figure.seated.side", "airline_seat_recline_normal", 0xE637},
    {"figure.stand", "man", 0xE4EB},
    {"figure.walk.motion", "directions_walk", 0xE536},
    {"flame", "local_fire_department", 0xEF55},
    {"forward.end.fill", "skip_next", 0xE044},
    {"gauge.with.dots.needle.67percent", "speed", 0xE9E4},
    {"gearshape", "settings", 0xE8B8},
    {"globe", "language", 0xE894},
    {"headphones", "headphones", 0xF01F},
    {"info.circle", "info_outline", 0xE88F},
    {"lock.shield", "security", 0xE32A},
    {"menubar.rectangle", "web", 0xE051},
    {"moon.zzz", "bedtime", 0xEF44},
    {"music.note", "music_note", 0xE405},
    {"pause.circle", "pause_circle_outline", 0xE036},
    {"pause.fill", "pause", 0xE034},
    {"play.circle.fill", "play_circle_filled", 0xE038},
    {"play.fill", "play_arrow", 0xE037},
    {"play.rectangle", "smart_display", 0xF06A},
    {"plus.app", "add_box", 0xE146},
    {"power", "power_settings_new", 0xE8AC},
    {"rectangle.bottomhalf.inset.filled", "call_to_action", 0xE06C},
    {"rectangle.tophalf.inset.filled", "web_asset", 0xE069},
    {"repeat", "repeat", 0xE040},
    {"scalemass", "monitor_weight", 0xF039},
    {"scope", "gps_fixed", 0xE1B3},
    {"speaker.slash.fill", "volume_off", 0xE04F},
    {"speaker.wave.1", "volume_down", 0xE04D},
    {"speaker.wave.2", "volume_up", 0xE050},
    {"speaker.wave.2.fill", "volume_up", 0xE050},
    {"square.grid.2x2", "apps", 0xE5C3},
    {"star", "star_border", 0xE83A},
    {"video", "videocam", 0xE04B},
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
