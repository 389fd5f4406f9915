#pragma once

#include <string>

#include <QColor>
#include <QFont>
#include <QString>

#include "pages/PageText.h"
#include "ui/style/ThemeColor.h"

class QWidget;

namespace nulva {

class ThemedLabel;

// What the pages' views share: texts from the models, the ad-hoc figure faces, the section
// captions and the card borders at increased contrast.
class PageStyle {
public:
    PageStyle() = delete;

    static QString text(const PageText& text);
    static QString text(const std::string& text);
    static QString localized(const char* key);
    // A bold face of pixelSize for the large figures (the theme's face).
    static QFont figureFont(int pixelSize);
    // The colour of role in widget's appearance, at opacity.
    static QColor color(ThemeColor role, const QWidget* widget, double opacity = 1.0);
    // t of the way from one colour to another (alpha included), t held to 0 ... 1.
    static QColor mix(const QColor& from, const QColor& to, double t);
    // A card's or a divider's border: the strong one at increased contrast.
    static ThemeColor cardBorder();
    static bool increasedContrast();
    // A section caption: the key in small capitals of the interface language, tracked, in
    // tertiary text.
    static ThemedLabel* sectionLabel(const char* key, QWidget* parent);
};

} // namespace nulva
