#pragma once

#include <QFont>
#include <QPalette>

namespace nulva {

// Tooltips in the theme: the body font, the primary text on the card's colour, in the
// appearance of the active window (the program's when none is), taken as each tip is made.
// Qt's own are the desktop's font on a pale yellow.
class ThemedToolTips {
public:
    ThemedToolTips() = delete;

    // Once per program, with a QApplication; later calls do nothing.
    static void install();

    static const QFont& font();
    static QPalette palette(bool dark);
};

} // namespace nulva
