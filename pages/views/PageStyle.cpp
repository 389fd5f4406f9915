/*
 * Turns model texts, localization keys and colour roles into the strings, fonts and colours that
 * widgets draw with. The functions keep no state: each call asks the theme, the bundle or the
 * accessibility options afresh, so a result already handed out does not follow a later change.
 */
#include "pages/views/PageStyle.h"

#include <algorithm>

#include <QWidget>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/TextCase.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/style/CurrentUILanguage.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {

QString PageStyle::text(const PageText& text)
{
    return QString::fromStdString(text.resolved());
}

QString PageStyle::text(const std::string& text)
{
    return QString::fromStdString(text);
}

QString PageStyle::localized(const char* key)
{
    return QString::fromStdString(platform::Bundle::main().localizedString(key));
}

QFont PageStyle::figureFont(int pixelSize)
{
    QFont font = Theme::displayFont();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    return font;
}

QColor PageStyle::color(ThemeColor role, const QWidget* widget, double opacity)
{
    QColor color = Theme::color(role, widget);
    // Scales the role's own alpha instead of replacing it: an alpha of 0.5 at opacity 0.14 becomes
    // 0.07.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor PageStyle::mix(const QColor& from, const QColor& to, double t)
{
    const float k = float(std::clamp(t, 0.0, 1.0));
    // From 0.2 to 0.6 at a k of 0.25 gives 0.3. As t is held to its range first, no channel leaves
    // the span between the two colours.
    const auto between = [k](float a, float b) { return a + (b - a) * k; };
    return QColor::fromRgbF(between(from.redF(), to.redF()), between(from.greenF(), to.greenF()),
                            between(from.blueF(), to.blueF()), between(from.alphaF(), to.alphaF()));
}

ThemeColor PageStyle::cardBorder()
{
    return increasedContrast() ? ThemeColor::borderStrong : ThemeColor::hairline;
}

bool PageStyle::increasedContrast()
{
    return AccessibilityOptions::shared().increasedContrast.value();
}

ThemedLabel* PageStyle::sectionLabel(const char* key, QWidget* parent)
{
    auto* label = new ThemedLabel(Theme::tracked(Theme::microFont()), ThemeColor::tertiaryText, parent);
    // Casing depends on the language: in Turkish, i becomes İ, not I.
    const std::string upper =
        platform::upperCasedForUI(platform::Bundle::main().localizedString(key), currentUILanguageCode());
    label->setText(QString::fromStdString(upper));
    // A default name, which a caller may replace, as HourHeat does.
    label->setObjectName(QString::fromLatin1(key));
    return label;
}

} // namespace nulva
