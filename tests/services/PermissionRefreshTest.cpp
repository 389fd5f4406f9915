/*
 * Drives the observer, the driver and the upkeep on a virtual run loop and a fake app port, so
 * that time passes and activations happen only when a test asks for them. Each recorded refresh
 * lands as a timestamp in one vector, which the tests compare together with the loop's live timers
 * and the port's observers. An activation needs a turn of the loop, by drain or advance, before
 * its refresh shows, while an acquire that wakes an idle driver refreshes inside the call.
 */
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/appkit/FakeAppPort.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "services/AppActiveRefreshObserver.h"
#include "services/PermissionRefreshDriver.h"
#include "services/PermissionUpkeep.h"

namespace {

using namespace ravozozerir;

// The fake port is the shared one for the length of a test. The destructor puts the previous port
// back before the members go, so the shared pointer does not outlive app.
class PermissionRefreshTest : public ::testing::Test {
protected:
    PermissionRefreshTest() { previous = platform::AppPort::setShared(&app); }
    ~PermissionRefreshTest() override { platform::AppPort::setShared(previous); }

    // Seconds since the start of the test at each refresh.
    std::function<void()> record()
    {
        return [this] { refreshes.push_back(loop.uptime() - start); };
    }

    platform::VirtualRunLoop loop;
    platform::FakeAppPort app;
    platform::AppPort* previous = nullptr;
    // Reads loop, so it has to stay declared after it: members are built in declaration order.
    double start = loop.uptime();
    std::vector<double> refreshes;
};

TEST_F(PermissionRefreshTest, observerRunsOneTurnAfterEachActivationAndNeverOnceGone)
{
    auto observer = std::make_unique<AppActiveRefreshObserver>(record());
    app.becomeActive();
    EXPECT_TRUE(refreshes.empty()) << "one run-loop hop later";
    loop.drain();
    EXPECT_EQ(refreshes.size(), 1u);

    // The activation queues its hop first and the observer goes second, so the drain runs a hop
    // that has no target left.
    app.becomeActive();
    observer.reset();
    loop.drain();
    EXPECT_EQ(refreshes.size(), 1u) << "the hop finds the observer gone";
    EXPECT_EQ(app.activeObservers(), 0u) << "its registration ended with it";
}

TEST_F(PermissionRefreshTest, acquireRefreshesAtOnceThenEveryIntervalAndOnActivation)
{
    PermissionRefreshDriver driver(2.0, record());
    driver.acquire();
    EXPECT_EQ(refreshes, (std::vector<double>{0})) << "synchronously inside acquire";
    // The ticks at 2 and 4 fall within 4.5 seconds and the one at 6 does not; with the immediate
    // refresh at 0 that makes three entries.
    loop.advance(4.5);
    EXPECT_EQ(refreshes, (std::vector<double>{0, 2, 4}));

    app.becomeActive();
    loop.drain();
    EXPECT_EQ(refreshes.size(), 4u);
}

TEST_F(PermissionRefreshTest, countsClientsAndNeverGoesBelowZero)
{
    PermissionRefreshDriver driver(2.0, record());
    driver.acquire();
    driver.acquire();
    EXPECT_EQ(refreshes.size(), 1u) << "one immediate refresh for two clients";
    EXPECT_EQ(loop.activeTimers(), 1u);
    EXPECT_EQ(app.activeObservers(), 1u);

    driver.release();
    EXPECT_TRUE(driver.isActive());
    driver.release();
    EXPECT_FALSE(driver.isActive());
    EXPECT_EQ(loop.activeTimers(), 0u);
    EXPECT_EQ(app.activeObservers(), 0u);

    // One release more than there were clients. Were the count to drop to -1, the acquire below
    // would bring it to 0 and not to 1.
    driver.release();
    EXPECT_EQ(driver.acquisitions(), 0);
    loop.advance(10);
    app.becomeActive();
    loop.drain();
    EXPECT_EQ(refreshes.size(), 1u) << "idle: no timer, no observer";

    driver.acquire();
    EXPECT_EQ(refreshes.size(), 2u) << "idle to active refreshes at once again";
    EXPECT_EQ(driver.acquisitions(), 1) << "the extra release was not counted";
}

// A client's hold as a token: released once, when released or ended; nothing once the driver
// is gone.
TEST_F(PermissionRefreshTest, aHoldTokenReleasesOnceWhenItEnds)
{
    auto driver = std::make_unique<PermissionRefreshDriver>(2.0, record());
    {
        platform::Hold first = driver->hold();
        platform::Hold second = driver->hold();
        EXPECT_EQ(driver->acquisitions(), 2);
        // The first call takes the count from 2 to 1 and spends the token. Neither the repeat nor
        // the token's own end at the brace may take off first's share.
        second.release();
        second.release();
        EXPECT_EQ(driver->acquisitions(), 1);
    }
    EXPECT_FALSE(driver->isActive());
    EXPECT_EQ(loop.activeTimers(), 0u);
    // Wakes the idle driver, which gives the second refresh; first and second shared the one
    // before it.
    platform::Hold outliving = driver->hold();
    driver.reset();
    outliving.release();
    EXPECT_EQ(refreshes.size(), 2u);
}

TEST_F(PermissionRefreshTest, aDriverGoneWhileActiveStopsItsTimer)
{
    auto driver = std::make_unique<PermissionRefreshDriver>(2.0, record());
    driver->acquire();
    driver.reset();
    // Ten seconds would hold five ticks of the 2 second timer.
    loop.advance(10);
    EXPECT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(loop.activeTimers(), 0u);
}

// A refresh that answers a turn later, as the notification server's does. Each activation gets
// its own second look while the status is no grant; the upkeep's end ends them all.
TEST_F(PermissionRefreshTest, upkeepLooksAgainAfterEachActivationUntilGranted)
{
    bool granted = false;
    // Milliseconds since the start at each look.
    std::vector<long> looks;
    auto upkeep = std::make_unique<PermissionUpkeep>(
        0.4, 2.0,
        PermissionUpkeep::Actions{.refresh =
                                      [&](std::function<void()> done) {
                                          // Rounded to whole milliseconds, so that the comparison
                                          // does not hang on the binary fractions of 0.1 and 0.4.
                                          looks.push_back(std::lround((loop.uptime() - start) * 1000));
                                          loop.post([done = std::move(done)] {
                                              if (done)
                                                  done();
                                          });
                                      },
                                  .isGranted = [&] { return granted; },
                                  .poll = record()});
    upkeep->followActivation();
    app.becomeActive();
    loop.advance(0.1);
    app.becomeActive();
    loop.advance(1);
    // Activations at 0 and 100 ms are each looked at again 0.4 s later, hence 400 and 500. The
    // second activation does not cancel or move the first one's repeat.
    EXPECT_EQ(looks, (std::vector<long>{0, 100, 400, 500}));

    granted = true;
    app.becomeActive();
    loop.advance(1);
    EXPECT_EQ(looks.size(), 5u) << "a grant needs no second look";

    granted = false;
    app.becomeActive();
    // The drain makes the sixth look. The upkeep then ends before the 0.4 s repeat is due, and the
    // full second that follows must add nothing.
    loop.drain();
    upkeep.reset();
    loop.advance(1);
    EXPECT_EQ(looks.size(), 6u);
    EXPECT_EQ(loop.activeTimers(), 0u);
    EXPECT_EQ(app.activeObservers(), 0u);
}

} // namespace
