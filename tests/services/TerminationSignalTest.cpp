#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "platform/appkit/FakeAppPort.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "services/TerminationSignal.h"

namespace {

using namespace ravozozerir;

// Waits for the reader thread to hand requests over; the loop itself stays virtual.
bool waitForPostedTasks(const platform::VirtualRunLoop& loop, std::size_t count)
{
    for (int i = 0; i < 2000 && loop.pendingTasks() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return loop.pendingTasks() >= count;
}

TEST(TerminationSignalTest, eachSigtermBecomesOneTerminateRequestOnTheRunLoop)
{
    platform::VirtualRunLoop loop;
    platform::FakeAppPort app;
    auto* previous = platform::AppPort::setShared(&app);

    // A thread that already runs when the handling is installed, with the default mask:
    // the signal may land on it.
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread worker([&] {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return done; });
    });

    TerminationSignal::install();
    TerminationSignal::install();
    ASSERT_TRUE(TerminationSignal::isInstalled());

    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(waitForPostedTasks(loop, 1));
    EXPECT_EQ(app.terminations, 0) << "never acted on outside the run loop";
    loop.drain();
    EXPECT_EQ(app.terminations, 1);

    ::kill(::getpid(), SIGTERM);
    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(waitForPostedTasks(loop, 2));
    loop.drain();
    EXPECT_EQ(app.terminations, 3) << "one request per signal, also while a quit is under way";

    {
        std::lock_guard lock(mutex);
        done = true;
    }
    wake.notify_all();
    worker.join();
    platform::AppPort::setShared(previous);
}

TEST(TerminationSignalTest, keepsErrnoOfTheInterruptedCodeAndRoutesMoreSignals)
{
    platform::VirtualRunLoop loop;
    platform::FakeAppPort app;
    auto* previous = platform::AppPort::setShared(&app);

    TerminationSignal::route(SIGUSR2);
    errno = EDOM;
    ::raise(SIGUSR2);
    EXPECT_EQ(errno, EDOM);
    ASSERT_TRUE(waitForPostedTasks(loop, 1));
    loop.drain();
    EXPECT_EQ(app.terminations, 1);
    platform::AppPort::setShared(previous);
}

// A second signal that comes as the program ends (SIGHUP right behind SIGTERM at logout) must
// not reach a run loop that is already gone.
TEST(TerminationSignalTest, afterStopASignalIsAbsorbedEvenWithTheLoopGone)
{
    {
        platform::VirtualRunLoop loop;
        TerminationSignal::install();
    }
    TerminationSignal::stop();
    ::kill(::getpid(), SIGTERM);
    // Time for the reader to take the byte; with a request on its way this process would end.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    platform::VirtualRunLoop loop;
    platform::FakeAppPort app;
    auto* previous = platform::AppPort::setShared(&app);
    TerminationSignal::install();
    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(waitForPostedTasks(loop, 1));
    loop.drain();
    EXPECT_EQ(app.terminations, 1) << "install starts the requests again";
    platform::AppPort::setShared(previous);
}

} // namespace
