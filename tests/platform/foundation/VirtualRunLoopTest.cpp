#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/VirtualRunLoop.h"

using platform::Date;
using platform::TimerToken;
using platform::VirtualRunLoop;

namespace {

TEST(VirtualRunLoop, InstallsItselfAsMainAndRestoresThePrevious)
{
    EXPECT_FALSE(platform::RunLoop::hasMain());
    {
        VirtualRunLoop outer;
        EXPECT_EQ(&platform::RunLoop::main(), &outer);
        {
            VirtualRunLoop inner;
            EXPECT_EQ(&platform::RunLoop::main(), &inner);
        }
        EXPECT_EQ(&platform::RunLoop::main(), &outer);
    }
    EXPECT_FALSE(platform::RunLoop::hasMain());
}

TEST(VirtualRunLoop, DrainRunsPostedWorkInOrderIncludingWorkPostedMeanwhile)
{
    VirtualRunLoop loop;
    std::vector<int> order;
    loop.post([&] {
        order.push_back(1);
        loop.post([&] { order.push_back(3); });
    });
    loop.post([&] { order.push_back(2); });
    const double before = loop.uptime();
    EXPECT_EQ(loop.drain(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(loop.uptime(), before);
}

TEST(VirtualRunLoop, AdvanceRunsTimersInTimeOrderAndMovesBothClocks)
{
    VirtualRunLoop loop;
    std::vector<std::string> fired;
    const Date wall0 = loop.now();
    const double up0 = loop.uptime();
    TimerToken a = loop.postAfter(2.0, [&] { fired.push_back("a@" + std::to_string(int(loop.uptime() - up0))); });
    TimerToken b = loop.postAfter(1.0, [&] { fired.push_back("b@" + std::to_string(int(loop.uptime() - up0))); });
    TimerToken tick = loop.scheduleRepeating(1.0, [&] { fired.push_back("t@" + std::to_string(int(loop.uptime() - up0))); });
    loop.advance(2.5);
    EXPECT_EQ(fired, (std::vector<std::string>{"b@1", "t@1", "a@2", "t@2"}));
    EXPECT_DOUBLE_EQ(loop.now() - wall0, 2.5);
    EXPECT_DOUBLE_EQ(loop.uptime() - up0, 2.5);
}

TEST(VirtualRunLoop, CancelledOrDestroyedTokensNeverFire)
{
    VirtualRunLoop loop;
    int calls = 0;
    TimerToken keep = loop.scheduleRepeating(1.0, [&] { ++calls; });
    {
        TimerToken dropped = loop.postAfter(0.5, [&] { calls += 100; });
    }
    loop.advance(1.0);
    keep.cancel();
    loop.advance(5.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST(VirtualRunLoop, ATimerMayCancelItselfWhileFiring)
{
    VirtualRunLoop loop;
    int calls = 0;
    TimerToken self;
    self = loop.scheduleRepeating(1.0, [&] {
        ++calls;
        self.cancel();
    });
    loop.advance(3.0);
    EXPECT_EQ(calls, 1);
}

TEST(VirtualRunLoop, StallFiresEachOverdueRepeatingTimerOnce)
{
    VirtualRunLoop loop;
    int ticks = 0;
    int shots = 0;
    TimerToken tick = loop.scheduleRepeating(1.0, [&] { ++ticks; });
    TimerToken shot = loop.postAfter(10.0, [&] { ++shots; });
    loop.stall(100.0);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(shots, 1);
    loop.advance(1.0);
    EXPECT_EQ(ticks, 2);
}

TEST(VirtualRunLoop, StallFiresEveryOverdueTimerOnceEvenWithSeveral)
{
    VirtualRunLoop loop;
    int a = 0;
    int b = 0;
    int shots = 0;
    TimerToken first = loop.scheduleRepeating(1.0, [&] { ++a; });
    TimerToken second = loop.scheduleRepeating(1.0, [&] { ++b; });
    TimerToken cancelled;
    TimerToken canceller = loop.postAfter(2.0, [&] { cancelled.cancel(); });
    cancelled = loop.postAfter(5.0, [&] { shots += 100; });
    loop.stall(100.0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(shots, 0);
}

// A coalesced timer as Qt's loop keeps it: the interval in whole seconds, each run on a whole
// second of the uptime; asked past the half second, the first run is a second later.
TEST(VirtualRunLoop, CoalescedTimersRunOnWholeSecondsOfTheUptime)
{
    const struct {
        double startPhase;
        double interval;
        std::vector<long> runs; // the uptime of each run in the first 4.2 s, in ms from 1000 s
    } cases[] = {
        {0.0, 1.0, {1000, 2000, 3000, 4000}},
        {0.3, 1.0, {1000, 2000, 3000, 4000}},
        {0.5, 1.0, {1000, 2000, 3000, 4000}},
        {0.7, 1.0, {2000, 3000, 4000}},
        {0.2, 1.45, {1000, 2000, 3000, 4000}},
        {0.2, 1.5, {2000, 4000}},
        {0.0, 2.6, {3000}},
        {0.4, 0.2, {1000, 2000, 3000, 4000}},
        {0.0, std::numeric_limits<double>::quiet_NaN(), {1000, 2000, 3000, 4000}},
    };
    for (const auto& c : cases) {
        VirtualRunLoop loop(Date(1796040000.0), 1000.0);
        loop.advance(c.startPhase);
        std::vector<long> runs;
        TimerToken timer = loop.scheduleRepeatingCoalesced(
            c.interval, [&] { runs.push_back(std::lround((loop.uptime() - 1000.0) * 1000.0)); });
        loop.advance(4.2 - c.startPhase);
        EXPECT_EQ(runs, c.runs) << "from " << c.startPhase << " every " << c.interval;
    }

    // A stall runs it once and keeps it on whole seconds.
    VirtualRunLoop loop(Date(1796040000.0), 1000.0);
    int runs = 0;
    TimerToken timer = loop.scheduleRepeatingCoalesced(2.0, [&] { ++runs; });
    loop.stall(7.3);
    EXPECT_EQ(runs, 1);
    loop.advance(0.6);
    EXPECT_EQ(runs, 1);
    loop.advance(0.2);
    EXPECT_EQ(runs, 2) << "at 1008";
}

TEST(VirtualRunLoop, WallTimersFollowTheWallClock)
{
    VirtualRunLoop loop;
    int calls = 0;
    TimerToken at = loop.scheduleAt(loop.now() + 60.0, [&] { ++calls; });
    loop.advance(30.0);
    EXPECT_EQ(calls, 0);
    loop.jumpWall(40.0); // the user set the clock forward
    loop.drain();
    EXPECT_EQ(calls, 1);
    TimerToken past = loop.scheduleAt(loop.now() - 5.0, [&] { ++calls; });
    loop.drain();
    EXPECT_EQ(calls, 2);
}

TEST(VirtualRunLoop, PostFromAnotherThreadRunsOnDrain)
{
    VirtualRunLoop loop;
    int calls = 0;
    std::thread worker([&] { loop.post([&] { ++calls; }); });
    worker.join();
    EXPECT_TRUE(loop.isMainThread());
    loop.drain();
    EXPECT_EQ(calls, 1);
}

// The virtual loop polls its watches when it runs out of work: no thread waits for the fd.
TEST(VirtualRunLoop, AReadableWatchFiresOnceWhenDataWaitsAndNeverOnceCancelled)
{
    VirtualRunLoop loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int fired = 0;
    TimerToken watch = loop.watchReadable(fds[0], [&] { ++fired; });
    loop.advance(1.0);
    EXPECT_EQ(fired, 0) << "nothing to read yet";

    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    loop.drain();
    EXPECT_EQ(fired, 1);
    // One shot: the byte still waits, yet nothing fires until the owner watches again.
    loop.advance(1.0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(loop.activeWatches(), 0u);
    watch = loop.watchReadable(fds[0], [&] { ++fired; });
    loop.drain();
    EXPECT_EQ(fired, 2);

    // Cancelled with its fd readable: it never runs.
    TimerToken cancelled = loop.watchReadable(fds[0], [&] { fired += 100; });
    cancelled.cancel();
    loop.advance(1.0);
    EXPECT_EQ(fired, 2);
    // And one that never saw data ends with its token.
    char byte;
    ASSERT_EQ(::read(fds[0], &byte, 1), 1);
    { TimerToken idle = loop.watchReadable(fds[0], [&] { fired += 100; }); }
    ASSERT_EQ(::write(fds[1], "y", 1), 1);
    loop.advance(1.0);
    EXPECT_EQ(fired, 2);
    ::close(fds[0]);
    ::close(fds[1]);
}

// An owner that watches again from its own run, leaving data unread, gets one run per drain,
// and what that run posts is done in the same drain; a closed writer reads as readable.
TEST(VirtualRunLoop, AWatchArmedAgainByItsOwnRunWaitsForTheNextDrain)
{
    VirtualRunLoop loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    int fired = 0;
    int posted = 0;
    TimerToken watch;
    std::function<void()> arm = [&] {
        watch = loop.watchReadable(fds[0], [&] {
            ++fired;
            loop.post([&] { ++posted; });
            arm();
        });
    };
    arm();
    loop.drain();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(posted, 1);
    loop.drain();
    EXPECT_EQ(fired, 2);
    watch.cancel();

    int hungUp = 0;
    TimerToken end = loop.watchReadable(fds[0], [&] { ++hungUp; });
    char byte;
    ASSERT_EQ(::read(fds[0], &byte, 1), 1);
    loop.drain();
    EXPECT_EQ(hungUp, 0);
    ::close(fds[1]);
    loop.drain();
    EXPECT_EQ(hungUp, 1);
    ::close(fds[0]);
}

} // namespace
