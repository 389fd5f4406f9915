#pragma once

#include <string>

#include <QIcon>
#include <QRectF>

class QPainter;
class QWidget;

namespace nulva {

// An installed application's icon as the windows show it: its entry's own (a file, or a name
// in the icon theme), else the theme's generic application icon, else a drawn stand-in, so
// that no application is shown with a blank.
class ApplicationIcon {
public:
    ApplicationIcon() = delete;

    // The theme's name of the generic application icon.
    static constexpr const char* genericName = "application-x-executable";

    // The entry's icon (an absolute file or a theme name; empty for none), else the generic
    // one; null when the theme has neither.
    static QIcon find(const std::string& icon);
    // icon fitted into rect, or the stand-in when it is null: a tile with the applications
    // symbol in the colours of widget's appearance.
    static void paint(QPainter& painter, const QRectF& rect, const QIcon& icon, const QWidget* widget);
};

} // namespace nulva
