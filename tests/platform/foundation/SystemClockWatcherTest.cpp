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

using namespace platform;

namespace {

TEST(SystemClockWatcher, AReplacedZoneFilePostsTheTimeZoneChangeOnTheMainLoop)
{
    VirtualRunLoop loop;
    const auto folder = std::filesystem::temp_directory_path() / ("nulva-zone-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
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
        // Bounded wait for the watcher thread; no timing is asserted.
        for (int i = 0; i < 5000 && zoneChanges == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            loop.drain();
        }
        EXPECT_GE(zoneChanges, 1);
    }
    // Gone with the watcher: nothing queued reaches observers afterwards.
    const int seen = zoneChanges;
    std::ofstream(folder / "localtime") << "y";
    loop.drain();
    EXPECT_EQ(zoneChanges, seen);
    std::filesystem::remove_all(folder);
}

} // namespace
