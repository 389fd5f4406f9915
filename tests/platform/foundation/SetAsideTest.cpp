#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/SetAside.h"

namespace {

using Names = std::vector<std::string>;

TEST(SetAside, NamesAreNewOrderedOldestFirstAndOnlyTheirOwnAreCounted)
{
    const platform::Calendar berlin = platform::Calendar::withTimeZone("Europe/Berlin");
    EXPECT_EQ(platform::setAside::stamp(berlin, berlin.date(2026, 12, 12, 10, 15, 0)), "20261212T101500");

    const Names names = {"2026-12-12.json",
                         "2026-12-12.20261212T101500.corrupt",
                         "2026-12-12.20261212T101500-10.corrupt",
                         "2026-12-12.20261212T101500-2.corrupt",
                         "2026-12-12.corrupt",
                         "2026-12-12.20261101T000000.corrupt",
                         // Not set-asides of this day.
                         "2026-12-12.notes.corrupt",
                         "2026-12-120.corrupt",
                         "2026-12-13.20261101T000000.corrupt",
                         "2026-12-12.20261212T1015.corrupt",
                         "2026-12-12.20261212T101500-x.corrupt",
                         "2026-12-12.20261212T101500.corrupt.json"};
    EXPECT_EQ(platform::setAside::existing("2026-12-12", names),
              (Names{"2026-12-12.corrupt", "2026-12-12.20261101T000000.corrupt", "2026-12-12.20261212T101500.corrupt",
                     "2026-12-12.20261212T101500-2.corrupt", "2026-12-12.20261212T101500-10.corrupt"}));
    EXPECT_EQ(platform::setAside::beyondKept("2026-12-12", names),
              (Names{"2026-12-12.corrupt", "2026-12-12.20261101T000000.corrupt"}));
    EXPECT_TRUE(platform::setAside::beyondKept("2026-12-13", names).empty());

    EXPECT_EQ(platform::setAside::newName("2026-12-12", "20261212T101600", names), "2026-12-12.20261212T101600.corrupt");
    EXPECT_EQ(platform::setAside::newName("2026-12-12", "20261212T101500", names),
              "2026-12-12.20261212T101500-3.corrupt");
    EXPECT_EQ(platform::setAside::newName("defaults.json", "20261212T101500", names),
              "defaults.json.20261212T101500.corrupt");
}

} // namespace
