#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "platform/foundation/qt/QtRunLoop.h"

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
