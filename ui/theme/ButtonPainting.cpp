/*
 * Resolves the colour roles of a button look through the theme and blends two results by the
 * progress of an animation. The three mix overloads build on each other: optional colours call the
 * one for colours, which calls the one for numbers on each channel.
 */
#include "ui/theme/ButtonPainting.h"

#include <algorithm>

#include <QEvent>

#include "ui/theme/NulvaTextButton.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

// Keeps red, green and blue, so a blend with the original colour changes its alpha alone and does
// not darken halfway.
QColor transparent(QColor color)
{
    color.setAlphaF(0);
    return color;
}

} // namespace

std::optional<QColor> ButtonPainting::fill(const ButtonLook& look, const QWidget* widget)
{
    if (!look.fill)
        return std::nullopt;
    QColor color = Theme::color(*look.fill, widget);
    if (look.fillBrightness != 0)
        color = brightened(color, look.fillBrightness);
    // Multiplied, not replaced: a colour of alpha 0.5 at fillOpacity 0.5 ends at 0.25.
    color.setAlphaF(float(color.alphaF() * look.fillOpacity));
    return color;
}

std::optional<QColor> ButtonPainting::border(const ButtonLook& look, const QWidget* widget)
{
    if (!look.border)
        return std::nullopt;
    return Theme::color(*look.border, widget);
}

// Not clamped, so a spring's overshoot carries through: from 1 to 0.96 at t 1.1 gives 0.956.
double ButtonPainting::mix(double from, double to, double t)
{
    return from + (to - from) * t;
}

QColor ButtonPainting::mix(const QColor& from, const QColor& to, double t)
{
    // The spring may overshoot; colours stop at their ends.
    const double k = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(mix(from.redF(), to.redF(), k)), float(mix(from.greenF(), to.greenF(), k)),
                            float(mix(from.blueF(), to.blueF(), k)), float(mix(from.alphaF(), to.alphaF(), k)));
}

std::optional<QColor> ButtonPainting::mix(const std::optional<QColor>& from, const std::optional<QColor>& to, double t)
{
    if (!from && !to)
        return std::nullopt;
    // At least one side is set from here on, so the other can be read when one is missing.
    const QColor start = from ? *from : transparent(*to);
    const QColor end = to ? *to : transparent(*from);
    return mix(start, end, t);
}

// Qt sends hover events to a widget only while its Qt::WA_Hover attribute is set.
std::optional<bool> ButtonPainting::hoverChange(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::HoverEnter:
        return true;
    case QEvent::HoverLeave:
        return false;
    default:
        return std::nullopt;
    }
}

} // namespace nulva
