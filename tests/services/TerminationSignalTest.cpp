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
#include "tests/support/WaitUntil.h"

namespace {

using namespace ravozozerir;

// The pipe is watched by the loop: a drain takes what the handler wrote.
bool terminationsReach(platform::VirtualRunLoop& loop, const platform::FakeAppPort& app, int count)
{
    return nulva::test::waitUntil(loop, [&] { return app.terminations >= count; }) && app.terminations == count;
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
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(app.terminations, 0) << "never acted on outside the run loop";
    ASSERT_TRUE(terminationsReach(loop, app, 1));

    ::kill(::getpid(), SIGTERM);
    ::kill(::getpid(), SIGTERM);
    EXPECT_TRUE(terminationsReach(loop, app, 3)) << "one request per signal, also while a quit is under way";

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
    EXPECT_TRUE(terminationsReach(loop, app, 1));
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
    // Time for the byte to land in the pipe; nothing watches it now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    platform::VirtualRunLoop loop;
    platform::FakeAppPort app;
    auto* previous = platform::AppPort::setShared(&app);
    TerminationSignal::install();
    ::kill(::getpid(), SIGTERM);
    EXPECT_TRUE(terminationsReach(loop, app, 1)) << "install starts the requests again";
    platform::AppPort::setShared(previous);
}

} // namespace
