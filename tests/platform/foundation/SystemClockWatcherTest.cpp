/*
 * Checks that a change to a zone file in a watched folder is announced as a time zone notification
 * on the main loop. A scratch folder is handed to the watcher, files are written into it, and the
 * virtual loop is run until the observer has counted a change.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemClockWatcher.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

using namespace platform;

namespace {

TEST(SystemClockWatcher, AReplacedZoneFilePostsTheTimeZoneChangeOnTheMainLoop)
{
    VirtualRunLoop loop;
    const nulva::test::TempFolder scratch;
    const std::filesystem::path folder = scratch.path();
    int zoneChanges = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(systemTimeZoneDidChangeNotification, [&](const Notification&) {
        EXPECT_TRUE(loop.isMainThread());
        ++zoneChanges;
    });
    {
        SystemClockWatcher watcher(folder);
        ASSERT_TRUE(watcher.isWatching());
        std::ofstream(folder / "unrelated") << "x";
        std::ofstream(folder / "timezone") << "Europe/Berlin\n";
        // One write can be seen as more than one change, so the test waits for at least one and
        // fixes no exact number.
        EXPECT_TRUE(nulva::test::waitUntil(loop, [&] { return zoneChanges > 0; }));
    }
    // Gone with the watcher: nothing queued reaches observers afterwards.
    const int seen = zoneChanges;
    std::ofstream(folder / "localtime") << "y";
    loop.drain();
    EXPECT_EQ(zoneChanges, seen);
}

} // namespace
