/*
 * Unpacks 24-bit values into colours, choosing light or dark at each call, so a QColor kept by a
 * caller does not follow later appearance changes.
 */
#include "ui/theme/DynamicColor.h"

#include "ui/style/AppearanceMode.h"

namespace nulva {

QColor colorFromHex(std::uint32_t rgb)
{
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QColor DynamicColor::resolve(bool dark) const
{
    return colorFromHex(dark ? m_dark : m_light);
}

QColor DynamicColor::resolve() const
{
    return resolve(effectiveAppearanceIsDark());
}

} // namespace nulva
