/*
 * Covers where the widget's window stands: places saved per family in a JSON file, and the rule
 * that brings a place back when too little of it shows on the screens. Saving and reading go
 * through a temporary folder, while reachable() is plain arithmetic on a saved point, the widget's
 * size and a list of screen areas.
 */
#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"
#include "widget/WidgetPlacement.h"

namespace nulva {
namespace {

TEST(WidgetPlacementTest, EachFamilyKeepsItsPlace)
{
    test::TempFolder dir;
    // The folder "widget" does not exist yet, so the first setPosition has to make it.
    WidgetPlacement placement(dir / "widget" / "placement.json");
    EXPECT_FALSE(placement.position(WidgetFamily::systemSmall));
    ASSERT_TRUE(placement.setPosition(WidgetFamily::systemSmall, {40, -12}));
    ASSERT_TRUE(placement.setPosition(WidgetFamily::systemMedium, {900, 60}));
    EXPECT_EQ(placement.position(WidgetFamily::systemSmall), (WidgetPlacement::Point{40, -12}));
    EXPECT_EQ(placement.position(WidgetFamily::systemMedium), (WidgetPlacement::Point{900, 60}));

    // A damaged entry is no place and does not spoil the other; a damaged file is no place
    // and is replaced at the next drag.
    dir.write("widget/placement.json", R"({"small": {"x": "40", "y": 1}, "medium": {"x": 5, "y": 6}})");
    // The file was rewritten behind the same object, so its places must come from the file and not
    // from memory. The text "40" is not accepted as a number.
    EXPECT_FALSE(placement.position(WidgetFamily::systemSmall));
    EXPECT_EQ(placement.position(WidgetFamily::systemMedium), (WidgetPlacement::Point{5, 6}));
    dir.write("widget/placement.json", R"({"small": {"x": 99999999999, "y": 1}})");
    // The number is valid JSON but beyond the range of a 32-bit int, and it is refused instead of
    // being cut down.
    EXPECT_FALSE(placement.position(WidgetFamily::systemSmall));
    dir.write("widget/placement.json", "{not json");
    EXPECT_FALSE(placement.position(WidgetFamily::systemMedium));
    ASSERT_TRUE(placement.setPosition(WidgetFamily::systemMedium, {1, 2}));
    EXPECT_EQ(placement.position(WidgetFamily::systemMedium), (WidgetPlacement::Point{1, 2}));

    // Where no folder can be made, the failure is told.
    const auto blocker = dir.write("blocker", "");
    // A regular file stands where the folder would have to be, so it cannot be created.
    EXPECT_FALSE(WidgetPlacement(blocker / "placement.json").setPosition(WidgetFamily::systemSmall, {0, 0}));
}

// A saved place that no screen shows (a monitor unplugged, a smaller screen) is brought back
// onto the nearest screen; one that a screen shows enough of to grab stays.
TEST(WidgetPlacementTest, APlaceNoScreenShowsComesBackOntoTheNearestScreen)
{
    using Area = WidgetPlacement::Area;
    using Point = WidgetPlacement::Point;
    // On the 1920 × 1080 screen the furthest place that shows the whole widget is 1920 - 364 =
    // 1556 across and 1080 - 170 = 910 down. On the second screen it is 1920 + 1280 - 364 = 2836
    // and 1024 - 170 = 854.
    const WidgetSize medium = WidgetFamilies::size(WidgetFamily::systemMedium); // 364 × 170
    const Area laptop{0, 0, 1920, 1080};
    const Area besideIt{1920, 0, 1280, 1024};
    const Area leftOfIt{-1280, 56, 1280, 1024};
    const Area twin{1920, 0, 1920, 1080};
    // A piece of 50 × 40 pixels is enough to stay, a strip of 20 is not. A screen smaller than the
    // widget gets it at its top left corner, and without screens the place is returned unchanged.
    // In the tie the saved x is 1738, which is 182 from both 1556 and 1920, so the order of the
    // list decides.
    struct Case {
        const char* what;
        Point saved;
        std::vector<Area> screens;
        Point expected;
    } cases[] = {
        {"on the screen", {100, 100}, {laptop}, {100, 100}},
        {"far beyond the bottom right", {5000, 3000}, {laptop}, {1556, 910}},
        {"far beyond the top left", {-5000, -3000}, {laptop}, {0, 0}},
        {"half off the edge, still graspable", {1870, 1040}, {laptop}, {1870, 1040}},
        {"a sliver across the edge", {1900, 500}, {laptop}, {1556, 500}},
        {"a sliver along the bottom", {500, 1060}, {laptop}, {500, 910}},
        {"on the second screen", {2500, 100}, {laptop, besideIt}, {2500, 100}},
        {"the second screen unplugged", {2500, 100}, {laptop}, {1556, 100}},
        {"beyond the second screen", {4000, 100}, {laptop, besideIt}, {2836, 100}},
        {"below the shorter screen", {2000, 1050}, {laptop, besideIt}, {2000, 854}},
        {"straddling both, graspable on each", {1800, 400}, {laptop, besideIt}, {1800, 400}},
        {"above a screen lower than the primary", {-900, -200}, {laptop, leftOfIt}, {-900, 56}},
        {"as near to both: the first listed", {1920 - 182, 2000}, {laptop, twin}, {1556, 910}},
        {"a screen smaller than the widget", {900, 900}, {{0, 0, 300, 150}}, {0, 0}},
        {"no screen known", {5000, 3000}, {}, {5000, 3000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WidgetPlacement::reachable(c.saved, medium, c.screens), c.expected) << c.what;
}

} // namespace
} // namespace nulva
