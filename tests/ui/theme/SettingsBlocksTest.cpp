/*
 * Checks the blocks a settings page is made of: a section with optional title, card and footnote,
 * a row with icon, texts and control, and the divider between rows. Structure is read through
 * accessors, which give null for a part that was left out. Colours are checked by rendering the
 * widget with grab() and comparing single pixels with themed().
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>

#include "tests/ui/InterfaceLanguage.h"
#include "ui/theme/NulvaCard.h"
#include "ui/theme/SettingRow.h"
#include "ui/theme/SettingsSection.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {
namespace {

// An exact match, so it only suits pixels the colour covers fully, not the blended edge of a
// shape.
QRgb themed(ThemeColor role)
{
    return Theme::color(role, false).rgb();
}

TEST(SettingsSectionTest, TitleInCapitalsContentOnACardFootnoteBelow)
{
    // Set up before the section, so that its title is put in capitals under Turkish rules.
    const InterfaceLanguage turkish("tr");
    SettingsSection section(QStringLiteral("Perde hızı ile iz"), QStringLiteral("Footnote"), true);
    auto* row = new QWidget;
    section.contentLayout()->addWidget(row);
    ASSERT_NE(section.titleLabel(), nullptr);
    // Upper-cased by the interface language: Turkish "ı" stays dotless, "i" takes its dot.
    EXPECT_EQ(section.titleLabel()->text(), QStringLiteral("PERDE HIZI İLE İZ"));
    // Assistive tools get the title as it was written, not the capitals.
    EXPECT_EQ(section.titleLabel()->accessibleName(), QStringLiteral("Perde hızı ile iz"));
    EXPECT_EQ(section.titleLabel()->role(), ThemeColor::tertiaryText);
    EXPECT_NEAR(section.titleLabel()->font().letterSpacing(), 0.6, 0.01);
    ASSERT_TRUE(section.isCarded());
    EXPECT_EQ(row->parentWidget(), section.card());
    // QMargins() is zero on all sides: rows reach the card's edge and bring their own padding.
    EXPECT_EQ(section.card()->contentLayout()->contentsMargins(), QMargins());
    ASSERT_NE(section.footerLabel(), nullptr);
    EXPECT_TRUE(section.footerLabel()->wordWrap());

    SettingsSection plain(std::nullopt, std::nullopt, false);
    auto* other = new QWidget;
    plain.contentLayout()->addWidget(other);
    EXPECT_EQ(plain.titleLabel(), nullptr);
    EXPECT_EQ(plain.footerLabel(), nullptr);
    EXPECT_EQ(plain.card(), nullptr);
    // Without a card the content sits directly in the section.
    EXPECT_EQ(other->parentWidget(), &plain);

    // Takes over while the Turkish setting is still in scope; the same "i" now loses its dot.
    const InterfaceLanguage english("en");
    SettingsSection latin(QStringLiteral("veil"), std::nullopt, true);
    EXPECT_EQ(latin.titleLabel()->text(), QStringLiteral("VEIL"));
}

TEST(SettingRowTest, SymbolTileTextsAndALabelledControl)
{
    auto* control = new QPushButton(QStringLiteral("Try"));
    SettingRow row("play.rectangle", QStringLiteral("Try the veil"), QStringLiteral("Three seconds."), control);
    // The row adopts the control and names it after the row's title, in place of the button's own
    // "Try".
    EXPECT_EQ(control->parentWidget(), &row);
    EXPECT_EQ(control->accessibleName(), QStringLiteral("Try the veil"));
    EXPECT_EQ(row.titleLabel()->text(), QStringLiteral("Try the veil"));
    ASSERT_NE(row.detailLabel(), nullptr);
    EXPECT_EQ(row.detailLabel()->role(), ThemeColor::secondaryText);
    EXPECT_EQ(row.icon()->size(), QSize(SettingRow::iconSide, SettingRow::iconSide));

    row.resize(420, row.sizeHint().height());
    // grab() also lays out a widget that was never shown, so the icon's position is read only
    // after it.
    const QImage image = row.grab().toImage();
    const QPoint tile = row.icon()->geometry().topLeft();
    EXPECT_EQ(image.pixelColor(tile + QPoint(13, 3)).rgb(), themed(ThemeColor::greenSoft));
    // Smoothed edges blend with the tile, so one pixel of the pure colour is enough and the scan
    // stops there.
    bool ink = false;
    for (int y = 0; y < SettingRow::iconSide && !ink; ++y) {
        for (int x = 0; x < SettingRow::iconSide && !ink; ++x)
            ink = image.pixelColor(tile + QPoint(x, y)).rgb() == themed(ThemeColor::greenStrong);
    }
    EXPECT_TRUE(ink) << "the symbol in the strong green";
    EXPECT_EQ(row.icon()->geometry().left(), SettingRow::padding);

    SettingRow bare("globe", QStringLiteral("Language"), std::nullopt, nullptr);
    EXPECT_EQ(bare.detailLabel(), nullptr);
    EXPECT_EQ(bare.control(), nullptr);
}

TEST(SettingsDividerTest, AHairlineStartingPastTheIcons)
{
    SettingsDivider divider;
    divider.resize(300, divider.sizeHint().height());
    const QImage image = divider.grab().toImage();
    ASSERT_GE(image.height(), 1);
    // One sample 10 before the inset and one 10 after it: the line must start between them.
    EXPECT_NE(image.pixelColor(SettingsDivider::leadingInset - 10, 0).rgb(), themed(ThemeColor::hairline));
    EXPECT_EQ(image.pixelColor(SettingsDivider::leadingInset + 10, 0).rgb(), themed(ThemeColor::hairline));
}

} // namespace
} // namespace nulva
