/*
 * Compares the palette, the fonts, the contrast rule and the brand colours of Theme with literal
 * values. The applied appearance mode and the system's darkness are shared by the whole program;
 * the fixture saves both and puts them back, so a test may change them freely. Colours are looked
 * up with an explicit dark flag, with nothing for the current appearance, or through a widget
 * whose window may carry an appearance of its own. Widgets and font metrics are used here, so an
 * application object has to exist before the tests run.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QWidget>

#include "ui/style/AppearanceMode.h"
#include "ui/theme/DynamicColor.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {
namespace {

// QColor::rgb puts alpha into the top eight bits; the mask cuts it off, so 0xFF141516 compares as
// 0x141516. Opacity is thus lost here and has to be checked on the QColor itself.
std::uint32_t hex(const QColor& color)
{
    return static_cast<std::uint32_t>(color.rgb()) & 0xFFFFFF;
}

// Each test leaves the program's appearance as it found it.
class ThemeTest : public ::testing::Test {
protected:
    // Restoring in the destructor also covers a test that an ASSERT leaves early, since that only
    // returns from the test body.
    ~ThemeTest() override
    {
        setAppliedAppearanceMode(m_mode);
        setSystemAppearanceIsDark(m_systemDark);
    }

    // Both members are read while the fixture is constructed, before the test body can change
    // anything. GoogleTest builds a new fixture for each test.
    AppearanceMode m_mode = appliedAppearanceMode();
    bool m_systemDark = systemAppearanceIsDark();
};

TEST_F(ThemeTest, EntriesResolvePerAppearance)
{
    // The roles green, drifting and slouching have no row of their own. They are pinned through
    // loadFresh, loadTired and loadSore, whose pairs are compared with them after the loop.
    const struct {
        ThemeColor role;
        std::uint32_t light;
        std::uint32_t dark;
    } cases[] = {
        {ThemeColor::background, 0xFFFFFF, 0x141516},
        {ThemeColor::surface, 0xF6F7F7, 0x1C1D1F},
        {ThemeColor::surfaceRaised, 0xEEEFF0, 0x242628},
        {ThemeColor::track, 0xE6E8E9, 0x2C2E31},
        {ThemeColor::primaryText, 0x151718, 0xECEEEF},
        {ThemeColor::secondaryText, 0x50565A, 0xA7ADB1},
        {ThemeColor::tertiaryText, 0x6E7579, 0x80878B},
        {ThemeColor::accent, 0x139C68, 0x5BE3A8},
        {ThemeColor::onGreen, 0x0B3B2C, 0x062817},
        {ThemeColor::greenSoft, 0xE3F8EC, 0x153A2A},
        {ThemeColor::greenStrong, 0x0B6B47, 0xA6F0CB},
        {ThemeColor::greenBorder, 0xBDEBD3, 0x1F5A42},
        {ThemeColor::noticeBackground, 0xFDF3E3, 0x2A2113},
        {ThemeColor::noticeText, 0x7A4708, 0xE9BE7A},
        {ThemeColor::noticeBorder, 0xEFDCB4, 0x4A3A18},
        {ThemeColor::hairline, 0xE2E4E6, 0x2A2C2F},
        {ThemeColor::loadBuilding, 0x7FA718, 0xB5DD52},
        {ThemeColor::systemRed, 0xFF3B30, 0xFF453A},
        // Aliases: the very entry they name.
        {ThemeColor::upright, 0x1BB27A, 0x3DD597},
        {ThemeColor::loadFresh, 0x1BB27A, 0x3DD597},
        {ThemeColor::loadTired, 0xC07F06, 0xF2B544},
        {ThemeColor::loadSore, 0xD4432F, 0xFF7A66},
    };
    for (const auto& c : cases) {
        // The trace adds the role's number to a failure inside the loop body, as the colour values
        // alone would not tell which row failed.
        SCOPED_TRACE(static_cast<int>(c.role));
        EXPECT_EQ(hex(Theme::color(c.role, false)), c.light);
        EXPECT_EQ(hex(Theme::color(c.role, true)), c.dark);
        // Needed beside the two lines above because hex() drops the alpha byte.
        EXPECT_EQ(Theme::color(c.role, true).alpha(), 255);
    }
    // Comparing whole pairs covers the light and the dark value at once, so an alias cannot drift
    // from its entry in just one appearance.
    EXPECT_EQ(Theme::pair(ThemeColor::loadFresh), Theme::pair(ThemeColor::green));
    EXPECT_EQ(Theme::pair(ThemeColor::loadTired), Theme::pair(ThemeColor::drifting));
    EXPECT_EQ(Theme::pair(ThemeColor::loadSore), Theme::pair(ThemeColor::slouching));
}

TEST_F(ThemeTest, DynamicColorTakesBitsSixteenToTwentyThreeAsRed)
{
    // The first value has a filled top byte and the second has none. light() gives back 0x123456,
    // so bits 24 to 31 are dropped and both spellings mean the same kind of colour.
    const DynamicColor color = Theme::dynamicColor(0xFF123456, 0xABCDEF);
    EXPECT_EQ(color.light(), 0x123456u);
    const QColor light = color.resolve(false);
    // Three different bytes are used so that swapped channels show: read in the opposite order,
    // red would come out as 0x56.
    EXPECT_EQ(light.red(), 0x12);
    EXPECT_EQ(light.green(), 0x34);
    EXPECT_EQ(light.blue(), 0x56);
    EXPECT_EQ(hex(color.resolve(true)), 0xABCDEFu);
}

TEST_F(ThemeTest, CurrentAppearanceFollowsTheAppliedModeAndTheSystem)
{
    // In the light and dark rows the system is set to the opposite, so a lookup that followed the
    // system would fail there. Only the automatic rows may change with systemDark.
    const struct {
        const char* name;
        AppearanceMode mode;
        bool systemDark;
        std::uint32_t expected;
    } cases[] = {
        {"light", AppearanceMode::light, true, 0xFFFFFF},
        {"dark", AppearanceMode::dark, false, 0x141516},
        {"automatic, system light", AppearanceMode::automatic, false, 0xFFFFFF},
        {"automatic, system dark", AppearanceMode::automatic, true, 0x141516},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setAppliedAppearanceMode(c.mode);
        setSystemAppearanceIsDark(c.systemDark);
        // Three routes have to agree: the lookup without a widget, the pair resolved without an
        // argument, and the lookup through a widget.
        EXPECT_EQ(hex(Theme::color(ThemeColor::background)), c.expected);
        EXPECT_EQ(hex(Theme::pair(ThemeColor::background).resolve()), c.expected);
        // A parentless widget without the dark property has no appearance of its own, so the
        // lookup has to fall back to the current one.
        QWidget unstyled;
        EXPECT_EQ(hex(Theme::color(ThemeColor::background, &unstyled)), c.expected);
    }
}

TEST_F(ThemeTest, AStyledWindowKeepsItsOwnAppearance)
{
    // In both halves of the test the applied mode is the opposite of the window's property, so the
    // expected result can come only from the window.
    setAppliedAppearanceMode(AppearanceMode::light);
    QWidget window;
    // The property is set on the window but asked for through the child, which proves that the
    // lookup goes up to the window. The window owns the child and deletes it.
    QWidget* child = new QWidget(&window);
    window.setProperty(Theme::darkAppearanceProperty, true);
    EXPECT_TRUE(Theme::isDark(child));
    EXPECT_EQ(hex(Theme::color(ThemeColor::primaryText, child)), 0xECEEEFu);
    window.setProperty(Theme::darkAppearanceProperty, false);
    setAppliedAppearanceMode(AppearanceMode::dark);
    EXPECT_FALSE(Theme::isDark(child));
}

// A text reads on the ground it stands on: the window's, a card's, or a hovered card's that a
// pressable card declares; the walk up stops at the window.
TEST_F(ThemeTest, TextsAreJudgedOnTheGroundTheyStandOn)
{
    QWidget window;
    auto* onWindow = new ThemedLabel(Theme::captionFont(), ThemeColor::tertiaryText, &window);
    auto* card = new QWidget(&window);
    // The ground is declared on the card alone; the label inside finds it by walking up its
    // parents.
    ThemeGround::set(card, ThemeColor::surface);
    auto* inCard = new ThemedLabel(Theme::captionFont(), ThemeColor::tertiaryText, card);
    auto* hoverCard = new QWidget(card);
    ThemeGround::set(hoverCard, ThemeColor::surfaceRaised);
    // A plain widget without a ground stands between the label and the hovered card, so the walk
    // has to pass over it instead of stopping at the direct parent.
    auto* onHoverCard = new ThemedLabel(Theme::captionFont(), ThemeColor::tertiaryText, new QWidget(hoverCard));
    // Qt::Popup makes this a window although it has a parent. The card's surface must not reach
    // through it, so the widget inside is judged on background.
    auto* popUp = new QWidget(card, Qt::Popup);
    auto* inPopUp = new QWidget(popUp);
    struct Case {
        const char* name;
        const QWidget* widget;
        ThemeColor ground;
    };
    const Case cases[] = {
        {"window", onWindow, ThemeColor::background},
        {"card", inCard, ThemeColor::surface},
        {"hovered card", onHoverCard, ThemeColor::surfaceRaised},
        {"own window", inPopUp, ThemeColor::background},
    };
    for (const bool dark : {false, true}) {
        window.setProperty(Theme::darkAppearanceProperty, dark);
        for (const Case& c : cases) {
            EXPECT_EQ(ThemeGround::of(c.widget), c.ground) << c.name;
            const QColor ink = Theme::textColor(ThemeColor::tertiaryText, c.widget);
            // Darkness is asked of each widget instead of taken from the loop, so ink and ground
            // are compared in the same appearance even inside the pop-up, which is a window of its
            // own.
            const QColor ground = Theme::color(c.ground, Theme::isDark(c.widget));
            EXPECT_GE(Theme::contrastRatio(ink, ground), Theme::textContrast) << c.name << " dark " << dark;
        }
    }
    // On the light window the palette's tertiary already reads and is left as it is; on the
    // darker card and its hovered fill it is darkened just enough.
    window.setProperty(Theme::darkAppearanceProperty, false);
    EXPECT_EQ(Theme::textColor(ThemeColor::tertiaryText, onWindow), Theme::color(ThemeColor::tertiaryText, false));
    const QColor onRaised = Theme::textColor(ThemeColor::tertiaryText, onHoverCard);
    // In light mode the raised fill 0xEEEFF0 is darker than the card's 0xF6F7F7, so the same
    // contrast takes a darker ink.
    EXPECT_LT(onRaised.lightness(), Theme::textColor(ThemeColor::tertiaryText, inCard).lightness());
    // The upper bound catches an adjustment that overshoots, such as turning the text black: the
    // ink has to stop within 0.2 of the required ratio.
    EXPECT_LT(Theme::contrastRatio(onRaised, Theme::color(ThemeColor::surfaceRaised, false)), Theme::textContrast + 0.2);
}

TEST_F(ThemeTest, StatusTintsIgnoreTheAppearance)
{
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        setAppliedAppearanceMode(mode);
        // The upright tint stays 0x1BB27A in dark mode too, where the palette's upright entry
        // turns to 0x3DD597. A tint taken from the current palette would fail in the second round.
        EXPECT_EQ(hex(Theme::statusUprightTint()), 0x1BB27Au);
        EXPECT_EQ(hex(Theme::statusDriftingTint()), 0xE29A12u);
        EXPECT_EQ(hex(Theme::statusSlouchingTint()), 0xE5482Fu);
    }
}

TEST_F(ThemeTest, Fonts)
{
    const struct {
        const char* name;
        // A reference, so the rows look at the accessors' own objects. The address comparisons
        // further down also need each accessor to return the same object at every call.
        const QFont& font;
        int pixelSize;
        QFont::Weight weight;
    } cases[] = {
        {"display", Theme::displayFont(), 34, QFont::Bold},
        {"title", Theme::titleFont(), 20, QFont::DemiBold},
        {"headline", Theme::headlineFont(), 15, QFont::DemiBold},
        {"number", Theme::numberFont(), 13, QFont::DemiBold},
        {"body", Theme::bodyFont(), 13, QFont::Normal},
        {"callout", Theme::calloutFont(), 13, QFont::Normal},
        {"label", Theme::labelFont(), 13, QFont::DemiBold},
        {"caption", Theme::captionFont(), 11, QFont::Normal},
        {"caption strong", Theme::captionStrongFont(), 11, QFont::DemiBold},
        {"micro", Theme::microFont(), 10, QFont::DemiBold},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Qt reports a pixel size of -1 for a font that was sized in points, so this also pins the
        // unit.
        EXPECT_EQ(c.font.pixelSize(), c.pixelSize);
        EXPECT_EQ(c.font.weight(), c.weight);
        // The order counts: Qt tries the families from first to last, so Inter has to come before
        // the fallbacks.
        EXPECT_EQ(c.font.families(), QStringList({"Inter", "Noto Sans CJK JP", "DejaVu Sans"}));
    }
    // The callout is an entry of its own with the body's face.
    EXPECT_NE(&Theme::calloutFont(), &Theme::bodyFont());
    EXPECT_EQ(Theme::calloutFont(), Theme::bodyFont());
    // The entries of roles and faces belong together by position, and the loop runs over the
    // length of roles. A new role needs its face at the same index.
    const ThemeFont roles[] = {ThemeFont::display, ThemeFont::title, ThemeFont::headline, ThemeFont::number, ThemeFont::body,
                               ThemeFont::callout, ThemeFont::label, ThemeFont::caption, ThemeFont::captionStrong,
                               ThemeFont::micro};
    const QFont* faces[] = {&Theme::displayFont(), &Theme::titleFont(), &Theme::headlineFont(), &Theme::numberFont(),
                            &Theme::bodyFont(), &Theme::calloutFont(), &Theme::labelFont(), &Theme::captionFont(),
                            &Theme::captionStrongFont(), &Theme::microFont()};
    // Addresses are compared, not values: body and callout are equal as fonts, so mixing them up
    // would otherwise go unnoticed.
    for (std::size_t i = 0; i < std::size(roles); ++i)
        EXPECT_EQ(&Theme::font(roles[i]), faces[i]) << i;
    const QFont caption = Theme::tracked(Theme::microFont());
    EXPECT_EQ(caption.letterSpacingType(), QFont::AbsoluteSpacing);
    // 0.6 × 64 is 38.4, so 38 steps are kept, which is 0.59375. That is 0.00625 off and within the
    // tolerance of one step.
    EXPECT_NEAR(caption.letterSpacing(), 0.6, 1.0 / 64); // Qt keeps 1/64 pixel steps
    EXPECT_EQ(caption.pixelSize(), 10);
    // Holds only if tracked() leaves the micro font itself as it was; five letters gain about 3
    // pixels.
    EXPECT_GT(QFontMetricsF(caption).horizontalAdvance("STATS"), QFontMetricsF(Theme::microFont()).horizontalAdvance("STATS"));
}

// The installed fonts draw every script the interface writes: Japanese falls to Noto CJK.
TEST_F(ThemeTest, TheFontsAreInstalledAndJapaneseHasGlyphs)
{
    // Qt silently substitutes another family for a missing one, so the database is asked by name
    // instead of trying the font out.
    EXPECT_TRUE(QFontDatabase::families().contains("Inter"));
    EXPECT_TRUE(QFontDatabase::families().contains("Noto Sans CJK JP"));
    EXPECT_TRUE(QFontDatabase::families().contains("DejaVu Sans"));
    const QFontMetrics japanese(QFont("Noto Sans CJK JP"));
    // Going through single QChars works because none of these characters needs a surrogate pair.
    for (const QChar c : QStringLiteral("日本語の姿勢"))
        EXPECT_TRUE(japanese.inFont(c));
}

TEST_F(ThemeTest, BrandGradientAndItsInkIgnoreTheAppearance)
{
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        setAppliedAppearanceMode(mode);
        const QLinearGradient gradient = Theme::brandGradient(QRectF(10, 20, 100, 50));
        // The gradient runs from corner to corner: the rectangle starts at (10, 20) and ends at
        // (10 + 100, 20 + 50).
        EXPECT_EQ(gradient.start(), QPointF(10, 20));
        EXPECT_EQ(gradient.finalStop(), QPointF(110, 70));
        // An ASSERT, because the lines below index both stops.
        ASSERT_EQ(gradient.stops().size(), 2);
        EXPECT_EQ(hex(gradient.stops()[0].second), 0xB8F03Eu);
        EXPECT_EQ(hex(gradient.stops()[1].second), 0x2FD39Au);
        EXPECT_EQ(gradient.stops()[1].second.alpha(), 255);
        EXPECT_EQ(hex(Theme::onBrandGradient()), 0x0B3B2Cu);
    }
}

TEST_F(ThemeTest, MonospacedDigitsGiveEveryFigureOneWidth)
{
    ThemedLabel label(Theme::captionFont(), ThemeColor::secondaryText);
    label.setMonospacedDigits(true);
    // Inter's own figures differ in width ("1" is narrow).
    EXPECT_EQ(label.monospacedWidth("1111"), label.monospacedWidth("8888"));
    // The two texts differ only in their digits, so the colon, the spaces and the dash add the
    // same width to both.
    EXPECT_EQ(label.monospacedWidth("12:00 – 1"), label.monospacedWidth("18:48 – 0"));
    // Without digits the width is the plain font's: only figures get the common width.
    EXPECT_EQ(label.monospacedWidth("abc"), QFontMetrics(Theme::captionFont()).horizontalAdvance("abc"));
    label.setText("Week 12");
    // The size hint has to use the same measure as the text, or a layout would give the label the
    // width of the font's uneven figures.
    EXPECT_EQ(label.sizeHint().width(), label.monospacedWidth("Week 12"));
}

} // namespace
} // namespace nulva
