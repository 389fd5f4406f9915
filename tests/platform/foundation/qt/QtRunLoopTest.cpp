#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "platform/foundation/qt/QtRunLoop.h"

using platform::Date;
using platform::QtRunLoop;
using platform::TimerToken;

namespace {

// Runs Qt's loop until done() or a generous bound; only order and counts are asserted.
template<class Done>
void runUntil(Done done)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::quit(); });
    guard.start(10000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            QCoreApplication::quit();
    });
    poll.start(1);
    QCoreApplication::exec();
}

// The application and the loop over it, for one test.
struct QtLoopRig {
    int argc = 1;
    char name[16] = "platform_tests";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QtRunLoop loop;
};

TEST(QtRunLoop, PostsInOrderFromAnyThreadAndTimersFireUntilCancelled)
{
    QtLoopRig rig;
    QtRunLoop& loop = rig.loop;
    EXPECT_EQ(&platform::RunLoop::main(), &loop);
    EXPECT_TRUE(loop.isMainThread());

    std::vector<int> order;
    loop.post([&] { order.push_back(1); });
    bool otherThreadSawMain = true;
    std::thread worker([&] {
        otherThreadSawMain = loop.isMainThread();
        loop.post([&] { order.push_back(2); });
    });
    worker.join();
    EXPECT_FALSE(otherThreadSawMain);

    int ticks = 0;
    int cancelledShots = 0;
    bool shot = false;
    TimerToken repeating = loop.scheduleRepeating(0.005, [&] { ++ticks; });
    TimerToken once = loop.postAfter(0.01, [&] { shot = true; });
    {
        TimerToken dropped = loop.postAfter(0.001, [&] { ++cancelledShots; });
    }
    bool atFired = false;
    TimerToken at = loop.scheduleAt(loop.now() - 1.0, [&] { atFired = true; });

    runUntil([&] { return order.size() == 2 && ticks >= 3 && shot && atFired; });
    repeating.cancel();
    const int ticksAtCancel = ticks;
    int turns = 0;
    runUntil([&] { return ++turns > 20; });

    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(ticks, ticksAtCancel);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(atFired);
    EXPECT_EQ(cancelledShots, 0);
}

// A timer keeps its promise when it runs after a precise reference timer set to its time less
// the tolerance, and before one set to its time plus the tolerance. Qt runs the timers that are
// due in the order of their times, so a busy machine delays all three and keeps their order.
// A date is never run before it: that is read off the wall clock as it runs, since the wait
// for it may hop, and after a stall its first hop is due (and run) with the references.
TEST(QtRunLoop, TimersRunWithinFivePerCentOrTwentyMillisecondsOfTheirTime)
{
    QtLoopRig rig;
    QtRunLoop& loop = rig.loop;
    // Each reference starts a moment apart from the timer it brackets.
    constexpr double slack = 0.003;
    const struct {
        const char* kind;
        double seconds;
    } cases[] = {
        {"postAfter", 0.3}, {"postAfter", 1.0}, {"postAfter", 1.45}, {"repeating", 1.2}, {"at", 1.3},
    };
    std::vector<std::vector<std::string>> runs(std::size(cases));
    std::vector<TimerToken> tokens;
    QObject context;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const double tolerance = std::max(0.05 * c.seconds, 0.020);
        auto reference = [&, i](double seconds, const char* name) {
            QTimer::singleShot(int(std::lround(seconds * 1000)), Qt::PreciseTimer, &context,
                               [&runs, i, name] { runs[i].push_back(name); });
        };
        reference(c.seconds - tolerance - slack, "earliest");
        auto run = [&runs, i] {
            if (std::find(runs[i].begin(), runs[i].end(), "timer") == runs[i].end())
                runs[i].push_back("timer");
        };
        const std::string kind = c.kind;
        if (kind == "postAfter") {
            tokens.push_back(loop.postAfter(c.seconds, run));
        } else if (kind == "repeating") {
            tokens.push_back(loop.scheduleRepeating(c.seconds, run));
        } else {
            const Date date = loop.now() + c.seconds;
            tokens.push_back(loop.scheduleAt(date, [&runs, &loop, i, date] {
                runs[i].push_back(loop.now() - date >= 0 ? "timer" : "timer before its date");
            }));
        }
        reference(c.seconds + tolerance + slack, "latest");
    }

    runUntil([&] {
        return std::all_of(runs.begin(), runs.end(), [](const auto& r) { return !r.empty() && r.back() == "latest"; });
    });
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(runs[i], (std::vector<std::string>{"earliest", "timer", "latest"}))
            << cases[i].kind << " " << cases[i].seconds << " s";
}

// Coalesced timers run on the loop's whole seconds: two asked half a second apart run in the
// same wake-up, with no tick of a 20 ms precise timer between them.
TEST(QtRunLoop, CoalescedTimersAskedApartRunTogether)
{
    QtLoopRig rig;
    QtRunLoop& loop = rig.loop;
    std::vector<std::string> events;
    QObject context;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &context, [&] {
        if (events.empty() || events.back() != "tick")
            events.push_back("tick");
    });
    ticker.start(20);
    TimerToken first = loop.scheduleRepeatingCoalesced(1.0, [&] { events.push_back("first"); });
    TimerToken second;
    QTimer::singleShot(500, Qt::PreciseTimer, &context, [&] {
        second = loop.scheduleRepeatingCoalesced(1.0, [&] { events.push_back("second"); });
    });

    auto secondAt = [&] { return std::find(events.begin(), events.end(), "second"); };
    runUntil([&] { return secondAt() != events.end() && secondAt() + 1 != events.end(); });
    const auto at = secondAt();
    ASSERT_NE(at, events.end());
    ASSERT_NE(at + 1, events.end());
    ASSERT_NE(at, events.begin());
    EXPECT_TRUE(*(at - 1) == "first" || *(at + 1) == "first")
        << "the second timer's first run shares the first timer's wake-up";
}

// Qt's loop watches on its own poller: one shot per watch, and a cancelled one never fires.
TEST(QtRunLoop, AReadableWatchFiresOnceOnTheLoopsOwnPoller)
{
    QtLoopRig rig;
    QtRunLoop& loop = rig.loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);

    int fired = 0;
    bool onMain = false;
    TimerToken watch = loop.watchReadable(fds[0], [&] {
        ++fired;
        onMain = loop.isMainThread();
    });
    TimerToken cancelled = loop.watchReadable(fds[0], [&] { fired += 100; });
    cancelled.cancel();
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    runUntil([&] { return fired > 0; });
    int turns = 0;
    runUntil([&] { return ++turns > 20; });
    EXPECT_EQ(fired, 1) << "one shot, and the cancelled watch stays silent";
    EXPECT_TRUE(onMain);

    watch = loop.watchReadable(fds[0], [&] { ++fired; });
    runUntil([&] { return fired > 1; });
    EXPECT_EQ(fired, 2);
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace
