#pragma once

#include <optional>

#include <QColor>

#include "ui/style/ButtonLook.h"

class QEvent;
class QWidget;

namespace nulva {

// Turns the button-look table's roles into colours for a widget's appearance, blends two
// looks for the eased hover and press, and reads the hover from a control's events.
class ButtonPainting {
public:
    ButtonPainting() = delete;

    // The fill with its opacity and brightness; none when clear.
    static std::optional<QColor> fill(const ButtonLook& look, const QWidget* widget);
    static std::optional<QColor> border(const ButtonLook& look, const QWidget* widget);

    static double mix(double from, double to, double t);
    static QColor mix(const QColor& from, const QColor& to, double t);
    // A missing side is the other side made transparent, so a fill fades in rather than
    // jumping from nothing.
    static std::optional<QColor> mix(const std::optional<QColor>& from, const std::optional<QColor>& to, double t);

    // True when event is the pointer entering, false when leaving, none for any other event.
    static std::optional<bool> hoverChange(const QEvent& event);
};

} // namespace nulva
