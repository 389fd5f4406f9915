#pragma once

#include <optional>

#include <QColor>

#include "ui/style/ThemeColor.h"

class QWidget;

namespace nulva {

// The ground a text is judged against: the colour it is drawn on. A widget that paints a
// ground under its children declares it (a card its fill; a card that lights up under the
// pointer its hovered fill, the least contrasting it reaches); a text takes the nearest
// ground declared at or above it in its window, else the window's background. Theme's
// textColor and markColor for a widget read it.
class ThemeGround {
public:
    ThemeGround() = delete;

    // The widget property that carries the declared ground (a ThemeColor).
    static constexpr const char* property = "nulvaGround";

    static void set(QWidget* widget, ThemeColor ground);
    // Declared by widget or its nearest ancestor in its window that declares one.
    static std::optional<ThemeColor> declared(const QWidget* widget);
    // The declared ground; the window's background when none is declared.
    static ThemeColor of(const QWidget* widget);

    // What a text of role is drawn in on ground in the appearance asked for: the palette's
    // colour, moved just enough to read at WCAG's 4.5:1 on that ground (Theme::readableOn).
    static QColor textColor(ThemeColor role, ThemeColor ground, bool dark);
};

} // namespace nulva
