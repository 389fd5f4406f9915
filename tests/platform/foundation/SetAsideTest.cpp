/*
 * Checks the naming and the clearing out of set-aside copies of damaged files. Names have the form
 * base, stamp, optional number and the suffix corrupt. The first test covers making a stamp,
 * listing the copies of one base and choosing a name not yet taken. The second feeds lists of
 * names and write times to the function that decides which copies go.
 */
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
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

    // The list is out of order on purpose and holds near misses: another day, a longer base, a
    // stamp without seconds, a number that is not one, and a further suffix.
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
    // The copy with no stamp counts as oldest, then the stamp decides, then the number by value:
    // -2 comes before -10, which plain text order would reverse.
    EXPECT_EQ(platform::setAside::existing("2026-12-12", names),
              (Names{"2026-12-12.corrupt", "2026-12-12.20261101T000000.corrupt", "2026-12-12.20261212T101500.corrupt",
                     "2026-12-12.20261212T101500-2.corrupt", "2026-12-12.20261212T101500-10.corrupt"}));

    EXPECT_EQ(platform::setAside::newName("2026-12-12", "20261212T101600", names), "2026-12-12.20261212T101600.corrupt");
    // The bare stamp and -2 are taken, so the first free number is 3, even though -10 exists.
    EXPECT_EQ(platform::setAside::newName("2026-12-12", "20261212T101500", names),
              "2026-12-12.20261212T101500-3.corrupt");
    // None of the names belongs to this base, so the stamp is free and needs no number.
    EXPECT_EQ(platform::setAside::newName("defaults.json", "20261212T101500", names),
              "defaults.json.20261212T101500.corrupt");
}

// The copy just set aside is never the one removed, whatever its stamp says (the clock or the
// zone stepped back, or copies stamped in the future lie about): the others go by the time
// they were last written, oldest first.
TEST(SetAside, TheCopyJustMadeStaysAndTheOthersGoOldestWrittenFirst)
{
    using Time = std::filesystem::file_time_type;
    const Time t0 = Time::clock::now();
    // Builds a write time relative to one fixed moment, so that rows compare by offset and not by
    // when they were built.
    const auto at = [t0](int seconds) { return std::optional<Time>(t0 + std::chrono::seconds(seconds)); };
    const struct {
        const char* name;
        Names names;
        std::string justMade;
        // An entry holding nullopt stands for a time that could not be read; a name left out
        // altogether gets the current time from the lookup below.
        std::map<std::string, std::optional<Time>> modified;
        Names removed;
    } rows[] = {
        {"copies stamped in the future",
         {"d.20991231T000000.corrupt", "d.20991231T000001.corrupt", "d.20991231T000002.corrupt",
          "d.20261212T224920.corrupt"},
         "d.20261212T224920.corrupt",
         {{"d.20991231T000000.corrupt", at(1)}, {"d.20991231T000001.corrupt", at(2)},
          {"d.20991231T000002.corrupt", at(3)}, {"d.20261212T224920.corrupt", at(0)}},
         {"d.20991231T000000.corrupt"}},
        {"ordered by time written, not by stamp",
         {"d.20261212T100000.corrupt", "d.20261212T110000.corrupt", "d.20261212T120000.corrupt",
          "d.20261212T130000.corrupt"},
         "d.20261212T130000.corrupt",
         {{"d.20261212T100000.corrupt", at(30)}, {"d.20261212T110000.corrupt", at(10)},
          {"d.20261212T120000.corrupt", at(20)}, {"d.20261212T130000.corrupt", at(-100)}},
         {"d.20261212T110000.corrupt"}},
        {"an unknown time goes first, equal times by stamp",
         {"d.corrupt", "d.20261212T100000.corrupt", "d.20261212T110000.corrupt", "d.20261212T120000.corrupt",
          "d.20261212T130000.corrupt"},
         "d.20261212T100000.corrupt",
         {{"d.corrupt", at(5)}, {"d.20261212T110000.corrupt", std::nullopt}, {"d.20261212T120000.corrupt", at(5)},
          {"d.20261212T130000.corrupt", at(9)}},
         {"d.20261212T110000.corrupt", "d.corrupt"}},
        {"three or fewer: nothing goes",
         {"d.20261212T100000.corrupt", "d.20261212T110000.corrupt", "d.20261212T120000.corrupt", "e.corrupt"},
         "d.20261212T100000.corrupt",
         {},
         {}},
    };
    // Three copies stay, the one just made among them. In the third row five copies mean two must
    // go: the one of unknown time first, then d.corrupt, which ties with the 120000 copy at 5 and
    // has the older name. In the last row e.corrupt belongs to another base, so three remain and
    // nothing goes.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto modified = [&row](const std::string& name) {
            const auto it = row.modified.find(name);
            return it == row.modified.end() ? std::optional<Time>(Time::clock::now()) : it->second;
        };
        EXPECT_EQ(platform::setAside::beyondKept("d", row.names, row.justMade, modified), row.removed);
    }
}

} // namespace
