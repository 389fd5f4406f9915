/*
 * Checks the popover's navigation state: the current page, the range of the statistics page and
 * the direction of the last move. The router is driven through go(), setStatsRange() and
 * prepareForShow() over scripted exercises, and a recorder lists what it publishes. The order
 * matters as much as the values: the range is reset before the route changes, so an observer of
 * the new page already sees the reset range.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nudges/PopoverRouter.h"
#include "tests/nudges/ScriptedExercises.h"

namespace nulva {
namespace {

using test::ScriptedExercises;

// Records everything the router publishes, in order, after subscription.
struct Recorder {
    explicit Recorder(PopoverRouter& router)
    {
        // A new subscriber first receives the current value; dropFirst() discards it, so the list
        // holds changes only. The names are indexed by the enum's number and must follow its
        // order.
        routeSink = router.route().publisher().dropFirst().sink([this](PopoverRoute route) {
            const char* names[] = {"route home", "route stats", "route player"};
            events.push_back(names[int(route)]);
        });
        rangeSink = router.statsRange().publisher().dropFirst().sink([this](StatsRange range) {
            const char* names[] = {"range today", "range week", "range month"};
            events.push_back(names[int(range)]);
        });
    }
    std::vector<std::string> events;
    // Both sinks capture this, so a Recorder must stay where it was built. Declared after events,
    // they are cancelled before the list is destroyed.
    platform::AnyCancellable routeSink;
    platform::AnyCancellable rangeSink;
};

TEST(PopoverRouter, StartsHomeTodayAndForward)
{
    ScriptedExercises exercises;
    PopoverRouter router(exercises);
    EXPECT_EQ(router.route().value(), PopoverRoute::home);
    EXPECT_EQ(router.statsRange().value(), StatsRange::today);
    EXPECT_TRUE(router.isForward());
}

TEST(PopoverRouter, DirectionFollowsNavigationDepth)
{
    struct Case {
        PopoverRoute from;
        PopoverRoute to;
        bool forward;
    };
    const Case cases[] = {
        {PopoverRoute::home, PopoverRoute::stats, true},
        {PopoverRoute::home, PopoverRoute::player, true},
        {PopoverRoute::stats, PopoverRoute::player, true},
        {PopoverRoute::player, PopoverRoute::stats, false},
        {PopoverRoute::player, PopoverRoute::home, false},
        {PopoverRoute::stats, PopoverRoute::home, false},
    };
    for (const Case& c : cases) {
        ScriptedExercises exercises;
    PopoverRouter router(exercises);
        // A router already starts at home, so for the rows that begin there this call changes
        // nothing.
        router.go(c.from);
        router.go(c.to);
        EXPECT_EQ(router.route().value(), c.to);
        EXPECT_EQ(router.isForward(), c.forward) << int(c.from) << " -> " << int(c.to);
    }
}

TEST(PopoverRouter, SameRouteChangesAndPublishesNothing)
{
    ScriptedExercises exercises;
    PopoverRouter router(exercises);
    router.go(PopoverRoute::player);
    // Leaves direction and range at values that differ from the initial ones, so a repeated go()
    // that reset either of them would show.
    router.go(PopoverRoute::stats); // backwards
    router.setStatsRange(StatsRange::week);
    Recorder recorder(router);

    router.go(PopoverRoute::stats);

    EXPECT_TRUE(recorder.events.empty());
    EXPECT_FALSE(router.isForward());
    EXPECT_EQ(router.statsRange().value(), StatsRange::week);
}

TEST(PopoverRouter, GoingHomeResetsTheRangeBeforeTheRoute)
{
    ScriptedExercises exercises;
    PopoverRouter router(exercises);
    router.go(PopoverRoute::stats);
    router.setStatsRange(StatsRange::month);
    Recorder recorder(router);

    router.go(PopoverRoute::home);

    EXPECT_EQ(recorder.events, (std::vector<std::string>{"range today", "route home"}));
}

TEST(PopoverRouter, OtherPagesKeepTheRange)
{
    // The weekly summary's path: home, then the range, then the statistics page.
    ScriptedExercises exercises;
    PopoverRouter router(exercises);
    router.go(PopoverRoute::player);
    router.go(PopoverRoute::home);
    // The range has to be set after going home, because going home puts it back to today.
    router.setStatsRange(StatsRange::week);
    Recorder recorder(router);

    router.go(PopoverRoute::stats);

    EXPECT_EQ(recorder.events, (std::vector<std::string>{"route stats"}));
    EXPECT_EQ(router.statsRange().value(), StatsRange::week);
}

TEST(PopoverRouter, PrepareForShowFollowsTheSession)
{
    using Session = ScriptedExercises::Session;
    struct Case {
        Session session;
        PopoverRoute expected;
        std::vector<std::string> coordinatorCalls;
    };
    const Case cases[] = {
        {Session::none, PopoverRoute::home, {}},
        {Session::running, PopoverRoute::player, {}},
        {Session::paused, PopoverRoute::player, {}},
        // A finished routine is closed and the popover starts at home.
        {Session::finished, PopoverRoute::home, {"close"}},
    };
    for (const Case& c : cases) {
        for (PopoverRoute from : {PopoverRoute::home, PopoverRoute::stats, PopoverRoute::player}) {
            ScriptedExercises exercises;
            PopoverRouter router(exercises);
            router.go(from);
            // Also in the row that starts and stays at home, where no route change could reset the
            // range: prepareForShow() has to do it itself.
            router.setStatsRange(StatsRange::month);
            exercises.session = c.session;

            router.prepareForShow();

            EXPECT_EQ(router.route().value(), c.expected) << int(c.session) << " from " << int(from);
            EXPECT_EQ(router.statsRange().value(), StatsRange::today);
            EXPECT_EQ(exercises.calls, c.coordinatorCalls);
        }
    }
}

TEST(PopoverRouter, PrepareForShowResetsTheRangeFirst)
{
    ScriptedExercises exercises;
    PopoverRouter router(exercises);
    router.go(PopoverRoute::stats);
    router.setStatsRange(StatsRange::week);
    exercises.session = ScriptedExercises::Session::running;
    Recorder recorder(router);

    // The way leads from the statistics straight to the player, so the reset doesn't come from
    // passing through home.
    router.prepareForShow();

    EXPECT_EQ(recorder.events, (std::vector<std::string>{"range today", "route player"}));
}

} // namespace
} // namespace nulva
