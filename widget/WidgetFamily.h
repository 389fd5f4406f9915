#pragma once

#include <optional>
#include <string_view>

namespace nulva {

// The sizes a widget comes in; the widget offers small and medium, and any family but
// medium takes the small layout.
enum class WidgetFamily {
    systemSmall,
    systemMedium,
    systemLarge,
    systemExtraLarge,
};

struct WidgetSize {
    double width = 0;
    double height = 0;
};

class WidgetFamilies {
public:
    WidgetFamilies() = delete;

    // "small" or "medium", as the command line and the placement file spell them.
    static std::optional<WidgetFamily> fromName(std::string_view name);
    static std::string_view name(WidgetFamily family);
    static bool isSupported(WidgetFamily family);
    // The widget's size in logical pixels: 170 × 170 small, 364 × 170 medium.
    static WidgetSize size(WidgetFamily family);
};

} // namespace nulva
