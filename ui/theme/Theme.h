#pragma once

#include <cstdint>

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QRectF>

#include "ui/style/ThemeColor.h"
#include "ui/style/ThemeFont.h"
#include "ui/theme/DynamicColor.h"

class QWidget;

namespace nulva {

// The one source of colours and type faces of the popover and the windows. Colours are
// resolved when drawn, for the appearance of the window being drawn.
class Theme {
public:
    Theme() = delete;

    // The window property the appearance step sets on each top-level window it styled.
    static constexpr const char* darkAppearanceProperty = "nulvaDarkAppearance";

    static DynamicColor dynamicColor(std::uint32_t light, std::uint32_t dark) { return DynamicColor(light, dark); }

    // The pair of a role; an alias gives its target's pair.
    static DynamicColor pair(ThemeColor role);
    static QColor color(ThemeColor role, bool dark);
    // For the program's current appearance.
    static QColor color(ThemeColor role);
    // For the appearance of widget's window.
    static QColor color(ThemeColor role, const QWidget* widget);

    // WCAG's least contrast of a text with its ground, and of a control's mark.
    static constexpr double textContrast = 4.5;
    static constexpr double markContrast = 3.0;

    // What a text of role is drawn in: the palette's colour, unless that reads at less than
    // WCAG's 4.5:1 on the ground it stands on (ThemeGround); then it is darkened in the light
    // appearance (lightened in the dark) just enough, keeping its hue. The palette's state
    // colours and light accent are made for fills and symbols and are too light to read as
    // small text on most grounds. Without a widget: on the raised surface.
    static QColor textColor(ThemeColor role, bool dark);
    static QColor textColor(ThemeColor role, const QWidget* widget);
    // The same for the mark of a control's state (a switch's track and rim): 3:1.
    static QColor markColor(ThemeColor role, const QWidget* widget);
    // ink moved towards black on a light ground (towards white on a dark one) until it reads
    // at ratio on ground; ink itself when it already does.
    static QColor readableOn(const QColor& ink, const QColor& ground, double ratio);
    // WCAG's contrast ratio of two opaque colours, from 1 to 21.
    static double contrastRatio(const QColor& a, const QColor& b);

    // The window's own appearance when the appearance step styled it, else the program's.
    static bool isDark(const QWidget* widget);

    // The status item's tints: the same in both appearances.
    static QColor statusUprightTint();
    static QColor statusDriftingTint();
    static QColor statusSlouchingTint();

    // The brand gradient across rect, from its top-left to its bottom-right corner, and the
    // ink drawn on it: the same in both appearances.
    static QLinearGradient brandGradient(const QRectF& rect);
    static QColor onBrandGradient();
    // Shades and glyphs over any background, in both appearances.
    static QColor black(double opacity);
    static QColor white(double opacity);

    // The face of a font role.
    static const QFont& font(ThemeFont role);
    // font with the small captions' tracking: 0.6 pixel more between letters. Such captions
    // are upper-cased by the interface language's rules (platform::upperCasedForUI).
    static QFont tracked(QFont font);
    // 34 bold, rounded face: the onboarding countdown.
    static const QFont& displayFont();

    // 20 semibold, rounded face: exercise and summary titles.
    static const QFont& titleFont();
    // 15 semibold, rounded face: card and banner titles.
    static const QFont& headlineFont();
    // 13 semibold, rounded face: small figures. Draw its digits with MonospacedDigits (or a
    // ThemedLabel with monospaced digits): the face's own figures are proportional.
    static const QFont& numberFont();
    // 13: body text, secondary and tertiary buttons, dropdowns.
    static const QFont& bodyFont();
    // 13, an entry of its own with the body's face: step bodies, welcome points.
    static const QFont& calloutFont();
    // 13 semibold: header icons, section headings, primary buttons.
    static const QFont& labelFont();
    // 11: subtitles, bodies.
    static const QFont& captionFont();
    static const QFont& captionStrongFont();
    // 10 semibold: small captions.
    static const QFont& microFont();
};

} // namespace nulva
