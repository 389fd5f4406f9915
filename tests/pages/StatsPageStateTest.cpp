// When the statistics page loads its days, and which answers it keeps.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/DayFixtures.h"
#include "tests/pages/RecordingDaysLoader.h"
#include "pages/StatsPageModel.h"

namespace nulva {
namespace {

using test::RecordingDaysLoader;

TEST(StatsPageStateTest, LoadsAWeekOnceWhenShownAMonthOnSwitchingAndNothingForToday)
{
    RecordingDaysLoader loader;
    // Building the state asks for nothing; the first request comes from appear().
    StatsPageState state(StatsRange::week, loader);
    int changes = 0;
    state.onChange = [&] { ++changes; };
    EXPECT_TRUE(loader.counts.empty()) << "nothing before the page shows";
    state.appear();
    EXPECT_EQ(loader.counts, (std::vector<int>{7}));
    EXPECT_TRUE(state.isLoading());

    // One day in answer to a request for seven is taken as it is: the count is only what was asked
    // for.
    loader.answer(0, {fixtures::scoredDay("2026-12-08", 80)});
    EXPECT_FALSE(state.isLoading());
    EXPECT_EQ(state.loaded().size(), 1u);
    EXPECT_EQ(changes, 1);

    state.select(StatsRange::month);
    EXPECT_EQ(loader.counts, (std::vector<int>{7, 30}));
    EXPECT_EQ(state.loaded().size(), 1u) << "the last list stays until the new one comes";
    state.select(StatsRange::month);
    // The month's request is still unanswered here, and going to today neither waits for it nor
    // sends another.
    state.select(StatsRange::today);
    EXPECT_EQ(loader.counts, (std::vector<int>{7, 30})) << "today needs no load, the same range none again";
    EXPECT_EQ(state.range(), StatsRange::today);
}

TEST(StatsPageStateTest, AnswersForARangeNoLongerShownOrAnOlderRequestAreDropped)
{
    RecordingDaysLoader loader;
    StatsPageState state(StatsRange::today, loader);
    state.appear();
    EXPECT_TRUE(loader.counts.empty());
    // Two requests are now open: index 0 for the month, index 1 for the week. They are answered in
    // that order, so the outdated one arrives first.
    state.select(StatsRange::month);
    state.select(StatsRange::week);
    loader.answer(0, std::vector<DayLog>(30));
    EXPECT_TRUE(state.loaded().empty()) << "the month came back after the week was chosen";
    loader.answer(1, std::vector<DayLog>(7));
    EXPECT_EQ(state.loaded().size(), 7u);

    // A snapshot: later answers of earlier requests change nothing; a new visit loads again.
    state.select(StatsRange::today);
    // The loader keeps its callbacks, so a request can be answered a second time. With today
    // chosen, the three days must not replace the seven.
    loader.answer(1, std::vector<DayLog>(3));
    EXPECT_EQ(state.loaded().size(), 7u);

    // A page gone before its answer: nothing runs.
    RecordingDaysLoader late;
    {
        // The state dies at the end of this block while its callback lives on in the loader.
        // Calling it afterwards must touch neither the state nor onChange.
        StatsPageState gone(StatsRange::month, late);
        gone.onChange = [] { FAIL() << "a destroyed page was told"; };
        gone.appear();
    }
    // The loader is declared outside the block for this call, which would crash or fail if the
    // callback still reached the state.
    late.answer(0, std::vector<DayLog>(30));
}

TEST(StatsPageStateTest, WhileDaysLoadThePageKeepsWhatItShowedNeverOldDaysInANewLayout)
{
    using Content = StatsPageState::Content;
    RecordingDaysLoader loader;
    StatsPageState state(StatsRange::today, loader);
    int changes = 0;
    state.onChange = [&] { ++changes; };
    state.appear();
    // The second value says whether there are figures to show. Today has them without any load.
    EXPECT_EQ(state.content(), (Content{StatsRange::today, true}));

    // Each row: what is picked or answered, then what the page shows and how often it was told.
    const struct {
        // The rows share one state and run in order, so each starts from what the one before left,
        // and changes is a running total. Picking a range that must load leaves content and total
        // alone; the answer moves both together.
        const char* name;
        std::function<void()> act;
        Content shown;
        std::size_t days;
        int changes;
    } rows[] = {
        {"a week picked: today stays until its days", [&] { state.select(StatsRange::week); },
            {StatsRange::today, true}, 0, 0},
        {"the week's days in", [&] { loader.answer(0, std::vector<DayLog>(7)); }, {StatsRange::week, true}, 7, 1},
        {"a month picked: the week stays, in its own layout", [&] { state.select(StatsRange::month); },
            {StatsRange::week, true}, 7, 1},
        {"the month's days in", [&] { loader.answer(1, std::vector<DayLog>(30)); }, {StatsRange::month, true}, 30,
            2},
        {"today at once", [&] { state.select(StatsRange::today); }, {StatsRange::today, true}, 30, 3},
        {"today again: nothing to tell", [&] { state.select(StatsRange::week); state.select(StatsRange::today); },
            {StatsRange::today, true}, 30, 3},
    };
    // The name is traced so that a failure tells which row it came from.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.act();
        EXPECT_EQ(state.content(), row.shown);
        EXPECT_EQ(state.loaded().size(), row.days);
        EXPECT_EQ(changes, row.changes);
    }

    // Opened on a week with nothing shown yet: the picked range's frame without figures, which
    // follows the picker until days come.
    RecordingDaysLoader first;
    StatsPageState opened(StatsRange::week, first);
    int told = 0;
    opened.onChange = [&] { ++told; };
    opened.appear();
    EXPECT_EQ(opened.content(), (Content{StatsRange::week, false}));
    // With no figures on the page there is nothing worth keeping, so the frame changes at once and
    // counts as the first change.
    opened.select(StatsRange::month);
    EXPECT_EQ(opened.content(), (Content{StatsRange::month, false}));
    EXPECT_EQ(told, 1);
    // Dropped without a notice: the total of 2 below is the switch to the month and the month's
    // own answer.
    first.answer(0, std::vector<DayLog>(7));
    EXPECT_EQ(opened.content(), (Content{StatsRange::month, false})) << "the week came back too late";
    first.answer(1, std::vector<DayLog>(30));
    EXPECT_EQ(opened.content(), (Content{StatsRange::month, true}));
    EXPECT_EQ(told, 2);
}

} // namespace
} // namespace nulva
