#include "ui/theme/Theme.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "ui/style/AppearanceMode.h"

namespace nulva {

namespace {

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
    return {0xFFFFFF, 0x141516};
}

// Inter, with DejaVu and Noto CJK behind it for what Inter lacks. The rounded faces have
// no rounded counterpart here: Inter stands in for them too.
QFont makeFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

DynamicColor Theme::pair(ThemeColor role)
{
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

bool Theme::isDark(const QWidget* widget)
{
    if (widget) {
        const QVariant applied = widget->window()->property(darkAppearanceProperty);
        if (applied.isValid())
            return applied.toBool();
    }
    return effectiveAppearanceIsDark();
}

QColor Theme::statusUprightTint()
{
    return colorFromHex(0x1BB27A);
}

QColor Theme::statusDriftingTint()
{
    return colorFromHex(0xE29A12);
}

QColor Theme::statusSlouchingTint()
{
    return colorFromHex(0xE5482F);
}

QColor Theme::onBrandGradient()
{
    return colorFromHex(0x0B3B2C);
}

QColor Theme::black(double opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

QColor Theme::white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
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
