/*
 * Turns colour roles and font roles into concrete QColors and QFonts. A colour request goes
 * through pair, which follows aliases to a light and dark value in basePair, and is resolved by a
 * dark flag taken from the caller, the widget's window or the program. Text and mark colours take
 * one more step: the ground is resolved for the same appearance, and readableOn shifts the ink
 * until it contrasts enough. Fonts are function-local statics, handed out by reference.
 */
#include "ui/theme/Theme.h"

#include <algorithm>
#include <cmath>

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "ui/style/AppearanceMode.h"
#include "ui/style/FixedColors.h"
#include "ui/theme/ThemeGround.h"

namespace nulva {

namespace {

// The first value is for the light appearance, the second for the dark. Theme::pair redirects
// upright, loadFresh, loadTired and loadSore before they get here, so giving one of them a colour
// of its own means changing pair as well.
DynamicColor basePair(ThemeColor role)
{
    switch (role) {
    case ThemeColor::background:
        return {0xFFFFFF, 0x141516};
    case ThemeColor::surface:
        return {0xF6F7F7, 0x1C1D1F};
    case ThemeColor::surfaceRaised:
        return {0xEEEFF0, 0x242628};
    case ThemeColor::track:
        return {0xE6E8E9, 0x2C2E31};
    case ThemeColor::inset:
        return {0xDCDFE0, 0x0F1011};
    case ThemeColor::knob:
        return {0xFFFFFF, 0xF1F3F4};
    case ThemeColor::primaryText:
        return {0x151718, 0xECEEEF};
    case ThemeColor::secondaryText:
        return {0x50565A, 0xA7ADB1};
    case ThemeColor::tertiaryText:
        return {0x6E7579, 0x80878B};
    case ThemeColor::accent:
        return {0x139C68, 0x5BE3A8};
    case ThemeColor::green:
    case ThemeColor::upright:
    case ThemeColor::loadFresh:
        return {0x1BB27A, 0x3DD597};
    case ThemeColor::onGreen:
        return {0x0B3B2C, 0x062817};
    case ThemeColor::greenSoft:
        return {0xE3F8EC, 0x153A2A};
    case ThemeColor::greenStrong:
        return {0x0B6B47, 0xA6F0CB};
    case ThemeColor::greenBorder:
        return {0xBDEBD3, 0x1F5A42};
    case ThemeColor::drifting:
    case ThemeColor::loadTired:
        return {0xC07F06, 0xF2B544};
    case ThemeColor::slouching:
    case ThemeColor::loadSore:
        return {0xD4432F, 0xFF7A66};
    case ThemeColor::untracked:
        return {0x9AA2A6, 0x5A5F64};
    case ThemeColor::loadBuilding:
        return {0x7FA718, 0xB5DD52};
    case ThemeColor::successText:
        return {0x14663A, 0x6DD59A};
    case ThemeColor::warningText:
        return {0xA8620A, 0xE7A33C};
    case ThemeColor::dangerText:
        return {0xC02617, 0xF3796A};
    case ThemeColor::noticeBackground:
        return {0xFDF3E3, 0x2A2113};
    case ThemeColor::noticeText:
        return {0x7A4708, 0xE9BE7A};
    case ThemeColor::noticeBorder:
        return {0xEFDCB4, 0x4A3A18};
    case ThemeColor::hairline:
        return {0xE2E4E6, 0x2A2C2F};
    case ThemeColor::border:
        return {0xC9CDD0, 0x3B3E42};
    case ThemeColor::borderStrong:
        return {0xA9AEB2, 0x4E5256};
    case ThemeColor::systemRed:
        return {0xFF3B30, 0xFF453A};
    }
    // Reached only by a value outside the enum, which gets the background's pair. The switch has
    // no default, so a compiler can warn when a new role lacks a case.
    return {0xFFFFFF, 0x141516};
}

// Inter for both designs (no rounded face here has a semibold), Noto CJK for Japanese and
// DejaVu last for whatever else Inter lacks. Sizes are Qt's logical pixels.
QFont makeFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// WCAG's relative luminance of an opaque sRGB colour.
double relativeLuminanceOf(const QColor& colour)
{
    // Undoes the sRGB transfer curve, because the weights below hold for linear light: 0 stays 0,
    // 1 stays 1, and a mid grey of 0x80 becomes about 0.22.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

QColor srgb(const Srgb8& color)
{
    QColor result(color.red, color.green, color.blue);
    result.setAlphaF(color.alpha);
    return result;
}

} // namespace

DynamicColor Theme::pair(ThemeColor role)
{
    // Aliases recurse to their targets: loadFresh goes to upright and then to green, so a new pair
    // for green reaches all three. A new alias must not lead back to itself.
    switch (role) {
    case ThemeColor::upright:
        return pair(ThemeColor::green);
    case ThemeColor::loadFresh:
        return pair(ThemeColor::upright);
    case ThemeColor::loadTired:
        return pair(ThemeColor::drifting);
    case ThemeColor::loadSore:
        return pair(ThemeColor::slouching);
    default:
        return basePair(role);
    }
}

QColor Theme::color(ThemeColor role, bool dark)
{
    return pair(role).resolve(dark);
}

QColor Theme::color(ThemeColor role)
{
    return color(role, effectiveAppearanceIsDark());
}

QColor Theme::color(ThemeColor role, const QWidget* widget)
{
    return color(role, isDark(widget));
}

double Theme::contrastRatio(const QColor& a, const QColor& b)
{
    const double one = relativeLuminanceOf(a);
    const double other = relativeLuminanceOf(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21, two equal colours 1. Alpha plays no part.
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

QColor Theme::readableOn(const QColor& ink, const QColor& ground, double ratio)
{
    // An ink on the far side of the ground (light on a light ground, dark on a dark one) is
    // made for a fill of its own, such as the ink on the green buttons: it is left as it is.
    const bool lightGround = relativeLuminanceOf(ground) > 0.18;
    // True for an ink on the far side. At a ground luminance of 0.18, full black would give 0.23 /
    // 0.05 = 4.6 and full white 1.05 / 0.23 = 4.57, so an opaque ink moved the chosen way can
    // reach the 4.5 of texts on either kind of ground.
    if ((relativeLuminanceOf(ink) > relativeLuminanceOf(ground)) == lightGround)
        return ink;
    // Judged as drawn: on whole 8-bit channels, which may fall a hair short of the ratio.
    QColor moved = QColor::fromRgba(ink.rgba());
    // Each step mixes from the original ink, not from the last result, so rounding does not pile
    // up, and the first step that reaches ratio wins. The light tertiaryText on surfaceRaised
    // starts at about 4.1 and is darkened by a few percent. Step 100 is full black or white,
    // returned even if a higher ratio is still missed. Alpha is kept.
    for (int step = 1; step <= 100 && contrastRatio(moved, ground) < ratio; ++step) {
        const float t = float(step) / 100;
        const float to = lightGround ? 0.0f : 1.0f;
        moved = QColor::fromRgba(QColor::fromRgbF(ink.redF() + (to - ink.redF()) * t, ink.greenF() + (to - ink.greenF()) * t,
                                                  ink.blueF() + (to - ink.blueF()) * t, ink.alphaF())
                                     .rgba());
    }
    return moved;
}

QColor Theme::textColor(ThemeColor role, bool dark)
{
    return ThemeGround::textColor(role, ThemeColor::surfaceRaised, dark);
}

QColor Theme::textColor(ThemeColor role, const QWidget* widget)
{
    // Ground and appearance are both read from the widget at this moment, so the result goes stale
    // when the widget moves to another card or its window changes appearance.
    return ThemeGround::textColor(role, ThemeGround::of(widget), isDark(widget));
}

QColor Theme::markColor(ThemeColor role, const QWidget* widget)
{
    const bool dark = isDark(widget);
    return readableOn(color(role, dark), color(ThemeGround::of(widget), dark), markContrast);
}

bool Theme::isDark(const QWidget* widget)
{
    if (widget) {
        // An unset property comes back invalid, which is not the same as a stored false: a window
        // marked light stays light while the program is dark. It is read from the top-level
        // window, so setting it on a child has no effect.
        const QVariant applied = widget->window()->property(darkAppearanceProperty);
        if (applied.isValid())
            return applied.toBool();
    }
    return effectiveAppearanceIsDark();
}

QColor Theme::statusUprightTint()
{
    return srgb(fixedColors::statusUprightTint);
}

QColor Theme::statusDriftingTint()
{
    return srgb(fixedColors::statusDriftingTint);
}

QColor Theme::statusSlouchingTint()
{
    return srgb(fixedColors::statusSlouchingTint);
}

QLinearGradient Theme::brandGradient(const QRectF& rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, srgb(fixedColors::brandGradientStart));
    gradient.setColorAt(1, srgb(fixedColors::brandGradientEnd));
    return gradient;
}

QColor Theme::onBrandGradient()
{
    return srgb(fixedColors::onBrandGradient);
}

QColor Theme::black(double opacity)
{
    // opacity must lie between 0 and 1; outside that range fromRgbF returns an invalid colour.
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

QColor Theme::white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

const QFont& Theme::font(ThemeFont role)
{
    // The references lead to statics that live until the program exits, so callers may hold on to
    // them.
    switch (role) {
    case ThemeFont::display:
        return displayFont();
    case ThemeFont::title:
        return titleFont();
    case ThemeFont::headline:
        return headlineFont();
    case ThemeFont::number:
        return numberFont();
    case ThemeFont::body:
        return bodyFont();
    case ThemeFont::callout:
        return calloutFont();
    case ThemeFont::label:
        return labelFont();
    case ThemeFont::caption:
        return captionFont();
    case ThemeFont::captionStrong:
        return captionStrongFont();
    case ThemeFont::micro:
        return microFont();
    }
    return bodyFont();
}

// Takes the font by value: the spacing goes on a copy, and the shared static passed in stays
// untracked.
QFont Theme::tracked(QFont font)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

const QFont& Theme::displayFont()
{
    // Built at the first call and not at program start, since a default QFont takes the
    // application's font; ask for it only once the application object exists. The faces below
    // follow the same pattern.
    static const QFont font = makeFont(34, QFont::Bold);
    return font;
}

const QFont& Theme::titleFont()
{
    static const QFont font = makeFont(20, QFont::DemiBold);
    return font;
}

const QFont& Theme::headlineFont()
{
    static const QFont font = makeFont(15, QFont::DemiBold);
    return font;
}

const QFont& Theme::numberFont()
{
    static const QFont font = makeFont(13, QFont::DemiBold);
    return font;
}

const QFont& Theme::bodyFont()
{
    static const QFont font = makeFont(13, QFont::Normal);
    return font;
}

const QFont& Theme::calloutFont()
{
    // Equal to bodyFont's face but a separate object, so either can change alone.
    static const QFont font = makeFont(13, QFont::Normal);
    return font;
}

const QFont& Theme::labelFont()
{
    static const QFont font = makeFont(13, QFont::DemiBold);
    return font;
}

const QFont& Theme::captionFont()
{
    static const QFont font = makeFont(11, QFont::Normal);
    return font;
}

const QFont& Theme::captionStrongFont()
{
    static const QFont font = makeFont(11, QFont::DemiBold);
    return font;
}

const QFont& Theme::microFont()
{
    static const QFont font = makeFont(10, QFont::DemiBold);
    return font;
}

} // namespace nulva
