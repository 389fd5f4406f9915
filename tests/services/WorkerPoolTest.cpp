#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "services/WorkerPool.h"
#include "tests/support/WaitUntil.h"

namespace ravozozerir {
namespace {

using nulva::test::waitUntil;

void pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// A pool that waits for work holds no thread: its workers start with the jobs, run them in
// order, end once idle, and the next job starts one again. Nothing is lost on the way.
TEST(WorkerPoolTest, WorkersStartWithTheJobsAndEndOnceIdle)
{
    WorkerPool pool(1, "test-idle", 0.05);
    EXPECT_EQ(pool.liveThreads(), 0u);

    std::mutex mutex;
    std::vector<int> order;
    for (int i = 0; i < 50; ++i) {
        pool.execute([&, i] {
            std::lock_guard lock(mutex);
            order.push_back(i);
        });
    }
    EXPECT_EQ(pool.liveThreads(), 1u);
    ASSERT_TRUE(pool.waitUntilIdle(20));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(order.size(), 50u);
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(order[std::size_t(i)], i) << "a serial pool keeps the order";
    }
    ASSERT_TRUE(waitUntil([&] { return pool.liveThreads() == 0; }, pause));

    // Again, several times over: each round starts a worker and the last ended one is joined.
    std::atomic<int> ran{0};
    for (int round = 0; round < 3; ++round) {
        pool.execute([&] { ++ran; });
        ASSERT_TRUE(waitUntil([&] { return ran.load() == round + 1 && pool.liveThreads() == 0; }, pause));
    }
}

// Two workers at most, however many jobs wait; a pool gone with jobs queued drops them and
// joins what it started.
TEST(WorkerPoolTest, NeverMoreWorkersThanItsSizeAndAGonePoolJoinsThem)
{
    std::atomic<int> ran{0};
    std::atomic<bool> release{false};
    std::thread releaser;
    {
        WorkerPool pool(2, "test-size", 60);
        for (int i = 0; i < 20; ++i) {
            pool.execute([&] {
                while (!release.load())
                    std::this_thread::yield();
                ++ran;
            });
            EXPECT_LE(pool.liveThreads(), 2u);
        }
        EXPECT_EQ(pool.liveThreads(), 2u);
        release = true;
        ASSERT_TRUE(pool.waitUntilIdle(20));
        EXPECT_EQ(ran.load(), 20);
        release = false;
        pool.execute([&] {
            while (!release.load())
                std::this_thread::yield();
        });
        pool.execute([&] { ran += 100; });
        pool.execute([&] { ran += 100; });
        pool.execute([&] { ran += 100; });
        // Lets the busy worker go while the pool is being destroyed.
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release = true;
        });
    }
    releaser.join();
    // Whatever the workers had taken ran; the rest was dropped; nothing runs after.
    const int after = ran.load();
    EXPECT_GE(after, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(ran.load(), after);
}

// Callers that outpace the workers: beyond the bound a job is dropped and counted, not kept,
// and once the queue drains there is room again.
TEST(WorkerPoolTest, AJobThatFindsTheQueueFullIsDroppedAndCounted)
{
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<int> ran{0};
    WorkerPool pool(1, "test-bound", 60, 3);
    pool.execute([&] {
        started = true;
        while (!release.load())
            std::this_thread::yield();
        ++ran;
    });
    ASSERT_TRUE(waitUntil([&] { return started.load(); }, pause));
    for (int i = 0; i < 1000; ++i)
        pool.execute([&] { ++ran; });
    EXPECT_EQ(pool.droppedJobs(), 997u);

    release = true;
    ASSERT_TRUE(pool.waitUntilIdle(20));
    EXPECT_EQ(ran.load(), 4);
    pool.execute([&] { ++ran; });
    ASSERT_TRUE(pool.waitUntilIdle(20));
    EXPECT_EQ(ran.load(), 5);
    EXPECT_EQ(pool.droppedJobs(), 997u);
}

} // namespace
} // namespace ravozozerir
