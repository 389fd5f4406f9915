/*
 * Translates families to and from their spelling and gives their support and size; large and extra
 * large have no spelling of their own.
 */
#include "widget/WidgetFamily.h"

namespace nulva {

std::optional<WidgetFamily> WidgetFamilies::fromName(std::string_view name)
{
    if (name == "small")
        return WidgetFamily::systemSmall;
    if (name == "medium")
        return WidgetFamily::systemMedium;
    return std::nullopt;
}

// Not always reversible: systemLarge gives "small", which fromName reads back as systemSmall.
std::string_view WidgetFamilies::name(WidgetFamily family)
{
    return family == WidgetFamily::systemMedium ? "medium" : "small";
}

bool WidgetFamilies::isSupported(WidgetFamily family)
{
    return family == WidgetFamily::systemSmall || family == WidgetFamily::systemMedium;
}

WidgetSize WidgetFamilies::size(WidgetFamily family)
{
    return family == WidgetFamily::systemMedium ? WidgetSize{364, 170} : WidgetSize{170, 170};
}

} // namespace nulva
