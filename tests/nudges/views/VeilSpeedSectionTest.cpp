/*
 * Tests the settings section in which the veil's speed is chosen, offscreen and in virtual time.
 * SectionRig builds it over fresh settings and a CountingVeil, which stands in for the real veil
 * and records what the try button asks for. Tests act through the cards, the button or the
 * settings themselves, then check that the chosen card, the detail text and the small animated
 * preview agree. Moving the rig's virtual clock places the preview at a known point of its cycle,
 * while settle() lets the widgets catch up before they are read or grabbed.
 */
#include <string>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QPainter>

#include "nudges/ScreenVeiling.h"
#include "nudges/VeilPreviewCycle.h"
#include "nudges/views/VeilPreview.h"
#include "nudges/views/VeilSpeedSection.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/PostureSettings.h"
#include "tests/ui/theme/StyleTestSupport.h"
#include "ui/theme/SettingsSection.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {
namespace {

using test::settle;

// Counts previews and ignores starting and stopping, so a click can be checked without a window
// being shown.
class CountingVeil final : public ScreenVeiling {
public:
    void start() override {}
    void stop() override {}
    void preview() override { ++previews; }
    int previews = 0;
};

// Fetches the expected wording from the same bundle the section uses, so these checks test which
// key is used and not the text behind it.
std::string text(const std::string& key)
{
    return platform::Bundle::main().localizedString(key);
}

// The section shown offscreen over settings of its own, in virtual time.
struct SectionRig {
    SectionRig()
    {
        // The height comes from the section's own size hint, so nothing is squeezed when it is
        // drawn at 520 wide.
        section.resize(520, section.sizeHint().height());
        section.show();
        settle(&section);
    }

    QImage grab(const char* name)
    {
        // Settles first, so that a change made just before the call is in the picture. The image
        // is also saved to the test output for a look by eye.
        settle(&section);
        const QImage image = section.grab().toImage();
        image.save(QStringLiteral(NULVA_TEST_OUTPUT "/") + QString::fromLatin1(name));
        return image;
    }

    // The loop is not passed to the section, yet the preview follows its clock, so it has to exist
    // before the section is built. The settings and the veil come before the section too, because
    // it is constructed from them.
    platform::VirtualRunLoop loop;
    platform::UserDefaults defaults;
    PostureSettings settings{defaults};
    CountingVeil veil;
    VeilSpeedSection section{settings, veil};
};

TEST(VeilSpeedSectionTest, CardsNamesSecondsAndTheChosenOne)
{
    SectionRig rig;
    EXPECT_NE(rig.section.findChild<QWidget*>(QStringLiteral("settings.veil.speed")), nullptr);
    EXPECT_EQ(rig.section.section()->titleLabel()->text().toStdString(), "VEIL SPEED");
    EXPECT_TRUE(rig.section.section()->isCarded());
    EXPECT_EQ(rig.section.section()->footerLabel(), nullptr);

    const struct {
        VeilSpeed speed;
        const char* name;
        const char* seconds;
    } cases[] = {
        {VeilSpeed::gentle, "settings.veil.speed.gentle", "33 s"},
        {VeilSpeed::normal, "settings.veil.speed.normal", "20 s"},
        {VeilSpeed::firm, "settings.veil.speed.firm", "13 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAbstractButton* card = rig.section.card(c.speed);
        EXPECT_EQ(rig.section.findChild<QAbstractButton*>(QString::fromLatin1(c.name)), card);
        EXPECT_EQ(card->accessibleName().toStdString(), text(titleKey(c.speed)));
        EXPECT_EQ(card->accessibleDescription().toStdString(), c.seconds);
        // Fresh settings start at normal, so that card alone is checked.
        EXPECT_EQ(card->isChecked(), c.speed == VeilSpeed::normal) << "the selected trait";
        EXPECT_EQ(card->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(rig.section.detailLabel()->text().toStdString(), text("settings.veil.speed.normal.detail"));
    EXPECT_EQ(rig.section.tryButton()->objectName().toStdString(), "settings.veil.try");
    EXPECT_EQ(rig.section.tryButton()->text().toStdString(), text("settings.veil.try"));
    EXPECT_EQ(rig.section.tryButton()->accessibleName().toStdString(), text("settings.veil.try.title"));
    EXPECT_EQ(rig.section.opacity(), 1.0);
    // Held at the top of normal's cycle.
    rig.loop.virtualClock().advance(2.5);
    rig.grab("veil-speed-section.png");

    rig.section.setProperty(Theme::darkAppearanceProperty, true);
    rig.grab("veil-speed-section-dark.png");
}

TEST(VeilSpeedSectionTest, ChoosingACardSetsTheSpeedAndRestartsThePreview)
{
    SectionRig rig;
    VeilPreview* preview = rig.section.preview();
    EXPECT_TRUE(preview->isAnimating());
    rig.loop.virtualClock().advance(1.0);
    EXPECT_NEAR(preview->level(), 0.54, 1e-9) << "half of normal's 2 s rise";

    rig.section.card(VeilSpeed::firm)->click();
    // One click has to reach four places: the setting, the cards, the detail text and the preview,
    // which starts over at level 0.
    EXPECT_EQ(rig.settings.veilSpeed.value(), VeilSpeed::firm);
    EXPECT_TRUE(rig.section.card(VeilSpeed::firm)->isChecked());
    EXPECT_FALSE(rig.section.card(VeilSpeed::normal)->isChecked());
    EXPECT_EQ(rig.section.detailLabel()->text().toStdString(), text("settings.veil.speed.firm.detail"));
    EXPECT_EQ(preview->speed(), VeilSpeed::firm);
    EXPECT_EQ(preview->level(), 0.0) << "from the bottom";
    // After 0.65 s firm stands where normal stood after 1.0 s, halfway up, so its rise takes 1.3
    // s. Another 3.45 s is one whole firm cycle and brings back the same level.
    rig.loop.virtualClock().advance(0.65);
    EXPECT_NEAR(preview->level(), 0.54, 1e-9);
    rig.loop.virtualClock().advance(3.45);
    EXPECT_NEAR(preview->level(), 0.54, 1e-9) << "one firm cycle later";

    // The chosen card again changes nothing, and stays chosen.
    rig.section.card(VeilSpeed::firm)->click();
    // A checkable button on its own would be switched off by a second click. The level shows that
    // the preview was not restarted either: that would have put it back to 0.
    EXPECT_TRUE(rig.section.card(VeilSpeed::firm)->isChecked());
    EXPECT_NEAR(preview->level(), 0.54, 1e-9);

    // A change from elsewhere shows too.
    rig.settings.setVeilSpeed(VeilSpeed::gentle);
    // The setting is changed directly here, so the section has to watch the settings and not just
    // its own cards.
    EXPECT_TRUE(rig.section.card(VeilSpeed::gentle)->isChecked());
    EXPECT_EQ(preview->speed(), VeilSpeed::gentle);
}

TEST(VeilSpeedSectionTest, TheTryButtonShowsTheVeil)
{
    SectionRig rig;
    rig.section.tryButton()->click();
    EXPECT_EQ(rig.veil.previews, 1);
}

TEST(VeilSpeedSectionTest, WithTheVeilOffItIsDimmedStillAndInert)
{
    SectionRig rig;
    // Switched off after the section is already up and animating, so this tests the change and not
    // just the starting state.
    rig.settings.setVeilEnabled(false);
    settle(&rig.section);
    EXPECT_DOUBLE_EQ(rig.section.opacity(), VeilSpeedSection::dimmedOpacity);
    EXPECT_FALSE(rig.section.section()->isEnabled());
    EXPECT_FALSE(rig.section.preview()->isAnimating());
    EXPECT_DOUBLE_EQ(rig.section.preview()->level(), VeilPreviewCycle::stillLevel);

    // Disabling the section disables the widgets in it, and click() on a disabled button does
    // nothing. The speed therefore stays at normal and no preview is counted.
    rig.section.card(VeilSpeed::gentle)->click();
    rig.section.tryButton()->click();
    EXPECT_EQ(rig.settings.veilSpeed.value(), VeilSpeed::normal);
    EXPECT_EQ(rig.veil.previews, 0);
    EXPECT_NE(rig.section.card(VeilSpeed::gentle)->cursor().shape(), Qt::PointingHandCursor);
    const QImage off = rig.grab("veil-speed-section-off.png");
    // Dimmed, yet the cards are drawn (the chosen one green).
    QAbstractButton* normal = rig.section.card(VeilSpeed::normal);
    const QPoint cardInside = normal->mapTo(&rig.section, QPoint(normal->width() / 2, 4));
    // Compares a point 4 inside the card's top edge with one 4 above it, outside the card. Equal
    // colours would mean that the dimmed card had vanished into its background.
    EXPECT_NE(off.pixelColor(cardInside).rgb(), off.pixelColor(cardInside - QPoint(0, 8)).rgb());

    rig.settings.setVeilEnabled(true);
    settle(&rig.section);
    EXPECT_EQ(rig.section.opacity(), 1.0);
    EXPECT_TRUE(rig.section.preview()->isAnimating());
}

TEST(VeilSpeedSectionTest, ReduceMotionKeepsThePreviewStill)
{
    // In place before the rig, so that the section already finds reduced motion when it is built.
    test::ReducedMotion reduced;
    SectionRig rig;
    EXPECT_FALSE(rig.section.preview()->isAnimating());
    // A running preview would be at 0.54 after this second; the still one must not have moved.
    rig.loop.virtualClock().advance(1.0);
    EXPECT_DOUBLE_EQ(rig.section.preview()->level(), VeilPreviewCycle::stillLevel);
}

TEST(VeilSpeedSectionTest, HoverLightsACard)
{
    SectionRig rig;
    QAbstractButton* card = rig.section.card(VeilSpeed::gentle);
    // Grabs the card alone, so the sample point is in the card's own coordinates. Gentle is not
    // the chosen card and starts out in the plain surface colour.
    const QImage before = card->grab().toImage();
    test::hover(*card, true);
    settle(&rig.section);
    const QImage hovered = card->grab().toImage();
    const QPoint inside(card->width() / 2, 4);
    EXPECT_EQ(before.pixelColor(inside).rgb(), Theme::color(ThemeColor::surface, false).rgb());
    EXPECT_EQ(hovered.pixelColor(inside).rgb(), Theme::color(ThemeColor::surfaceRaised, false).rgb());
    // Leaving has to bring the plain colour back, so the highlight follows the pointer and does
    // not stick.
    test::hover(*card, false);
    settle(&rig.section);
    EXPECT_EQ(card->grab().toImage().pixelColor(inside).rgb(), Theme::color(ThemeColor::surface, false).rgb());
}

TEST(VeilSpeedSectionTest, TheMiniatureIsCentredAndDrawsItsVeil)
{
    // Reduced motion keeps the preview at its still level, so the rows worked out below do not
    // depend on when the image is grabbed.
    test::ReducedMotion still;
    SectionRig rig;
    VeilPreview* preview = rig.section.preview();
    EXPECT_EQ(preview->height(), VeilPreview::previewHeight);
    const QRect screen = preview->screenRect();
    EXPECT_EQ(screen.width(), VeilPreview::maximumWidth);
    // Allows a difference of 1, since halving whole pixel widths can round either way.
    EXPECT_NEAR(screen.center().x(), preview->width() / 2, 1);

    const QImage image = preview->grab().toImage();
    // The still frame: the veil over 0.432 of the height, its red bar on top, the pill inside.
    const int barTop = VeilPreview::previewHeight - int(std::lround(0.432 * VeilPreview::previewHeight));
    const QColor red = Theme::color(ThemeColor::systemRed, false);
    // Taken 30 in from the left, to stay clear of the pill in the middle. For a preview 100 high,
    // the veil would take 43 rows and the bar would start at row 57.
    EXPECT_EQ(image.pixelColor(screen.left() + 30, barTop).rgb(), red.rgb());
    EXPECT_NE(image.pixelColor(screen.left() + 30, barTop - 3).rgb(), red.rgb());
    const QColor shade = image.pixelColor(screen.left() + 30, VeilPreview::previewHeight - 10);
    // The shade lies over the inset colour, so it has to come out darker than that colour alone.
    EXPECT_LT(shade.lightness(), Theme::color(ThemeColor::inset, false).lightness());
    const int veilMiddle = VeilPreview::previewHeight - int(0.432 * VeilPreview::previewHeight / 2);
    // Halfway up the veil, which for a height of 100 is row 100 - 21 = 79, and a little left of
    // the centre.
    const QColor pill = image.pixelColor(screen.center().x() - 8, veilMiddle);
    EXPECT_GT(pill.green(), pill.red());
}

} // namespace
} // namespace nulva
