/*
 * Stores on a widget, as a dynamic property, the colour role its children are drawn over, and
 * finds it again by walking up the parents.
 */
#include "ui/theme/ThemeGround.h"

#include <QVariant>
#include <QWidget>

#include "ui/theme/Theme.h"

namespace nulva {

void ThemeGround::set(QWidget* widget, ThemeColor ground)
{
    if (widget)
        widget->setProperty(property, static_cast<int>(ground));
}

std::optional<ThemeColor> ThemeGround::declared(const QWidget* widget)
{
    // The window itself is still checked before the walk stops, so a dialog does not pick up the
    // ground of its parent window.
    for (const QWidget* at = widget; at; at = at->isWindow() ? nullptr : at->parentWidget()) {
        const QVariant ground = at->property(property);
        if (ground.isValid())
            return static_cast<ThemeColor>(ground.toInt());
    }
    return std::nullopt;
}

ThemeColor ThemeGround::of(const QWidget* widget)
{
    return declared(widget).value_or(ThemeColor::background);
}

QColor ThemeGround::textColor(ThemeColor role, ThemeColor ground, bool dark)
{
    return Theme::readableOn(Theme::color(role, dark), Theme::color(ground, dark), Theme::textContrast);
}

} // namespace nulva
