#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QPainter>

#include "WidgetPictures.h"
#include "platform/foundation/IsoDate.h"
#include "widget/NulvaWidgetProvider.h"
#include "widget/WidgetLayout.h"
#include "widget/views/WidgetPainter.h"
#include "widget/views/WidgetRenderer.h"

namespace nulva {
namespace {

using test::WidgetPicture;
using Kind = NulvaWidgetState::Kind;

const platform::Date now = *platform::IsoDate::parse("2026-03-05T14:00:00Z");

WidgetSnapshot day()
{
    WidgetSnapshot snapshot;
    snapshot.validUntil = *platform::IsoDate::parse("2026-03-05T23:00:00Z");
    snapshot.score = 0.9;
    snapshot.scoreText = "90%";
    snapshot.headline = "Great posture";
    snapshot.load = 0;
    snapshot.loadText = "0%";
    snapshot.loadBand = 0;
    snapshot.loadBandTitle = "Fresh";
    snapshot.strip = {0, 1, 2, 3, 4, -1};
    snapshot.strip.resize(32, 1);
    snapshot.todayLabel = "Today";
    snapshot.loadLabel = "Neck load";
    return snapshot;
}

NulvaWidgetEntry entryOf(Kind kind)
{
    switch (kind) {
    case Kind::ready:
        return NulvaWidgetEntry{now, NulvaWidgetState::ready(day())};
    case Kind::waitingForApp:
        return NulvaWidgetEntry{now, NulvaWidgetState::waitingForApp()};
    case Kind::stale:
        return NulvaWidgetEntry{now, NulvaWidgetState::stale()};
    }
    return {};
}

const char* nameOf(WidgetAppearance appearance)
{
    return appearance == WidgetAppearance::dark ? "dark" : "light";
}

// Drawn at twice the size, kept beside the test for a look.
WidgetPicture draw(const NulvaWidgetEntry& entry, WidgetFamily family, WidgetAppearance appearance,
                   const std::string& name)
{
    const QImage image = renderWidget(entry, family, appearance, 2);
    image.save(QString::fromStdString(std::string(NULVA_TEST_OUTPUT "/widget-") + name + "-"
                                      + std::string(WidgetFamilies::name(family)) + "-" + nameOf(appearance) + ".png"));
    return WidgetPicture(image);
}

// A point on the ring's circle, degrees clockwise from twelve o'clock.
QPointF onRing(double centreX, double centreY, double radius, double degrees)
{
    const double angle = degrees * M_PI / 180;
    return QPointF(centreX + radius * std::sin(angle), centreY - radius * std::cos(angle));
}

class WidgetPaintTest : public testing::TestWithParam<WidgetAppearance> {};

TEST_P(WidgetPaintTest, MediumReady)
{
    const WidgetAppearance look = GetParam();
    const auto picture = draw(entryOf(Kind::ready), WidgetFamily::systemMedium, look, "ready");
    EXPECT_TRUE(picture.is(1, 1, WidgetPalette::background, look));
    EXPECT_TRUE(picture.is(362, 168, WidgetPalette::background, look));

    // The ring (84 across, line 9) centred at 58, 69: green just clockwise of twelve, the track
    // a little before it, past the end of 90 %.
    const QPointF arc = onRing(58, 69, 37.5, 10);
    EXPECT_TRUE(picture.is(arc.x(), arc.y(), WidgetPalette::green, look)) << std::hex << picture.at(arc.x(), arc.y());
    const QPointF track = onRing(58, 69, 37.5, -15);
    EXPECT_TRUE(picture.is(track.x(), track.y(), WidgetPalette::track, look));

    // The strip, 16 high at 127: 0 a short track bar, 1 2 3 green amber red, 4 and -1 full track.
    const double width = (332 - 31 * 1.5) / 32;
    const struct {
        int index;
        WidgetColor colour;
        double height;
    } bars[] = {
        {0, WidgetPalette::track, 16 * 0.35}, {1, WidgetPalette::green, 16}, {2, WidgetPalette::amber, 16},
        {3, WidgetPalette::red, 16},          {4, WidgetPalette::track, 16}, {5, WidgetPalette::track, 16},
        {31, WidgetPalette::green, 16},
    };
    for (const auto& bar : bars) {
        const double x = 16 + bar.index * (width + 1.5) + width / 2;
        EXPECT_NEAR(picture.heightOf(x, 120, 150, bar.colour, look), bar.height, 1.0) << "bar " << bar.index;
    }

    // Load 0: a 6-pixel stub of the band's colour at the start of the 5-high bar, the track after it.
    EXPECT_NEAR(picture.heightOf(119, 27, 111, WidgetPalette::green, look), 5, 1.5);
    EXPECT_NEAR(picture.heightOf(126, 27, 111, WidgetPalette::green, look), 0, 0.5);
    EXPECT_NEAR(picture.heightOf(126, 27, 111, WidgetPalette::track, look), 5, 1.5);
}

TEST_P(WidgetPaintTest, SmallReadyAndPreview)
{
    const WidgetAppearance look = GetParam();
    for (const bool preview : {false, true}) {
        const NulvaWidgetEntry entry = preview ? NulvaWidgetProvider(std::nullopt).placeholder(now) : entryOf(Kind::ready);
        const auto picture = draw(entry, WidgetFamily::systemSmall, look, preview ? "preview" : "ready");
        EXPECT_TRUE(picture.is(1, 1, WidgetPalette::background, look));
        EXPECT_TRUE(picture.is(168, 168, WidgetPalette::background, look));
        // The ring stands centred at 85 below the caption; its top just right of twelve is the arc.
        const auto top = picture.firstInk(88, 14, look);
        ASSERT_TRUE(top);
        EXPECT_TRUE(picture.is(88, *top + 4.5, WidgetPalette::green, look)) << std::hex << picture.at(88, *top + 4.5);
        // No strip in the small layout.
        EXPECT_EQ(picture.count(WidgetPalette::amber, look), 0);
    }
    // The preview in medium: the sample's band 1 is lime.
    const auto medium = draw(NulvaWidgetProvider(std::nullopt).placeholder(now), WidgetFamily::systemMedium, look,
                             "preview");
    EXPECT_GT(medium.count(WidgetPalette::lime, look), 100);
}

TEST_P(WidgetPaintTest, WaitingAndStaleShowTheirMessage)
{
    const WidgetAppearance look = GetParam();
    for (const Kind kind : {Kind::waitingForApp, Kind::stale}) {
        for (const WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
            const auto picture = draw(entryOf(kind), family, look, kind == Kind::stale ? "stale" : "waiting");
            EXPECT_TRUE(picture.is(1, 1, WidgetPalette::background, look));
            // The earbuds in green and the text; no ring, no strip.
            EXPECT_GT(picture.count(WidgetPalette::green, look), 50);
            EXPECT_GT(picture.count(WidgetPalette::primaryText, look), 50);
            EXPECT_EQ(picture.count(WidgetPalette::amber, look), 0);
            EXPECT_EQ(picture.count(WidgetPalette::red, look), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, WidgetPaintTest, testing::Values(WidgetAppearance::light, WidgetAppearance::dark),
                         [](const testing::TestParamInfo<WidgetAppearance>& info) {
                             return std::string(nameOf(info.param));
                         });

// A hand-made file draws inside the widget: the load bar ends with its track, the arc closes,
// any number of strip values fit.
TEST(WidgetPaintHostileTest, OutOfRangeValuesStayInside)
{
    WidgetSnapshot snapshot = day();
    snapshot.load = 1e6;
    snapshot.loadBand = 77;
    snapshot.score = 5;
    snapshot.strip.assign(5000, 3);
    const auto picture = draw(NulvaWidgetEntry{now, NulvaWidgetState::ready(snapshot)}, WidgetFamily::systemMedium,
                              WidgetAppearance::light, "hostile");
    // The band colour (red) to the end of the track at 348 and not beyond.
    const auto barTop = [&] {
        for (double y = 27; y < 111; y += 0.5)
            if (picture.is(300, y, WidgetPalette::red, WidgetAppearance::light))
                return y;
        return -1.0;
    }();
    ASSERT_GT(barTop, 0);
    EXPECT_TRUE(picture.is(346, barTop + 2, WidgetPalette::red, WidgetAppearance::light));
    EXPECT_TRUE(picture.is(352, barTop + 2, WidgetPalette::background, WidgetAppearance::light));
    // The arc runs all round: green on both sides of twelve.
    for (double degrees : {-30.0, 90.0, 180.0, 300.0})
        EXPECT_TRUE(picture.is(onRing(58, 69, 37.5, degrees).x(), onRing(58, 69, 37.5, degrees).y(),
                               WidgetPalette::green, WidgetAppearance::light))
            << degrees;
    // No strip at all, and an empty text everywhere: nothing but background and ring.
    snapshot.strip.clear();
    snapshot.scoreText = snapshot.headline = snapshot.loadText = snapshot.todayLabel = snapshot.loadLabel = "";
    const auto empty = draw(NulvaWidgetEntry{now, NulvaWidgetState::ready(snapshot)}, WidgetFamily::systemMedium,
                            WidgetAppearance::light, "empty");
    EXPECT_EQ(empty.heightOf(100, 120, 150, WidgetPalette::background, WidgetAppearance::light), 30);
}

} // namespace
} // namespace nulva
