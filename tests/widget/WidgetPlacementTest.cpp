#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"
#include "widget/WidgetPlacement.h"

namespace nulva {
namespace {

TEST(WidgetPlacementTest, EachFamilyKeepsItsPlace)
{
    test::TempFolder dir;
    WidgetPlacement placement(dir / "widget" / "placement.json");
    EXPECT_FALSE(placement.position(WidgetFamily::systemSmall));
    ASSERT_TRUE(placement.setPosition(WidgetFamily::systemSmall, {40, -12}));
    ASSERT_TRUE(placement.setPosition(WidgetFamily::systemMedium, {900, 60}));
    EXPECT_EQ(placement.position(WidgetFamily::systemSmall), (WidgetPlacement::Point{40, -12}));
    EXPECT_EQ(placement.position(WidgetFamily::systemMedium), (WidgetPlacement::Point{900, 60}));

    // A damaged entry is no place and does not spoil the other; a damaged file is no place
    // and is replaced at the next drag.
    dir.write("widget/placement.json", R"({"small": {"x": "40", "y": 1}, "medium": {"x": 5, "y": 6}})");
    EXPECT_FALSE(placement.position(WidgetFamily::systemSmall));
    EXPECT_EQ(placement.position(WidgetFamily::systemMedium), (WidgetPlacement::Point{5, 6}));
    dir.write("widget/placement.json", R"({"small": {"x": 99999999999, "y": 1}})");
    EXPECT_FALSE(placement.position(WidgetFamily::systemSmall));
    dir.write("widget/placement.json", "{not json");
    EXPECT_FALSE(placement.position(WidgetFamily::systemMedium));
    ASSERT_TRUE(placement.setPosition(WidgetFamily::systemMedium, {1, 2}));
    EXPECT_EQ(placement.position(WidgetFamily::systemMedium), (WidgetPlacement::Point{1, 2}));

    // Where no folder can be made, the failure is told.
    const auto blocker = dir.write("blocker", "");
    EXPECT_FALSE(WidgetPlacement(blocker / "placement.json").setPosition(WidgetFamily::systemSmall, {0, 0}));
}

} // namespace
} // namespace nulva
