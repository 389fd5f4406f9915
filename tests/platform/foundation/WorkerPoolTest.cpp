#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/WorkerPool.h"
#include "tests/support/WaitUntil.h"

namespace platform {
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

// A gate that jobs wait at until the test opens it.
class Gate {
public:
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Serial queues on one pool: each keeps its order and never runs two of its jobs at once,
// while the queues share the pool's threads.
TEST(SerialQueueTest, EachQueueRunsItsJobsInOrderOneAtATime)
{
    WorkerPool pool(3, "test-serial", 60);
    constexpr int queues = 4;
    constexpr int jobs = 200;
    std::mutex mutex;
    std::vector<std::vector<int>> order(queues);
    std::atomic<int> inside[queues] = {};
    std::atomic<bool> overlapped{false};
    {
        std::vector<std::unique_ptr<SerialQueue>> serial;
        for (int q = 0; q < queues; ++q)
            serial.push_back(std::make_unique<SerialQueue>(pool));
        for (int i = 0; i < jobs; ++i) {
            for (int q = 0; q < queues; ++q) {
                serial[std::size_t(q)]->execute([&, q, i] {
                    if (inside[q].fetch_add(1) != 0)
                        overlapped = true;
                    {
                        std::lock_guard lock(mutex);
                        order[std::size_t(q)].push_back(i);
                    }
                    inside[q].fetch_sub(1);
                });
            }
        }
        ASSERT_TRUE(waitUntil(
            [&] {
                std::lock_guard lock(mutex);
                return std::all_of(order.begin(), order.end(), [](const auto& seen) { return seen.size() == jobs; });
            },
            pause));
    }
    EXPECT_FALSE(overlapped);
    for (const auto& seen : order) {
        for (int i = 0; i < jobs; ++i)
            ASSERT_EQ(seen[std::size_t(i)], i);
    }
    EXPECT_LE(pool.liveThreads(), 3u);
}

// A queue that goes drops what has not begun and waits for the job under way, so no job
// outlives its owner.
TEST(SerialQueueTest, AGoneQueueDropsWhatWaitsAndWaitsForTheRunningJob)
{
    WorkerPool pool(2, "test-serial-end", 60);
    Gate gate;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<int> later{0};
    auto queue = std::make_unique<SerialQueue>(pool);
    queue->execute([&] {
        started = true;
        gate.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        finished = true;
    });
    for (int i = 0; i < 5; ++i)
        queue->execute([&] { ++later; });
    ASSERT_TRUE(waitUntil([&] { return started.load(); }, pause));
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gate.open();
    });
    queue.reset();
    EXPECT_TRUE(finished.load()) << "waited for the job under way";
    opener.join();
    ASSERT_TRUE(pool.waitUntilIdle(20));
    EXPECT_EQ(later.load(), 0) << "the rest was dropped";
}

// A bounded pool or queue drops and counts the job that would wait behind too many others;
// what was taken still runs, in order.
TEST(WorkerPoolTest, ABoundedQueueDropsAndCountsWhatCannotStartSoon)
{
    struct Case {
        const char* name;
        bool serial;
    };
    for (const Case& c : {Case{"pool", false}, Case{"serial queue", true}}) {
        WorkerPool pool(1, "test-bound", 60, c.serial ? WorkerPool::unbounded : 2);
        SerialQueue queue(pool, 2);
        Executor& executor = c.serial ? static_cast<Executor&>(queue) : pool;
        Gate gate;
        std::atomic<bool> started{false};
        std::mutex mutex;
        std::vector<int> ran;
        executor.execute([&] {
            started = true;
            gate.wait();
        });
        ASSERT_TRUE(waitUntil([&] { return started.load(); }, pause)) << c.name;
        for (int i = 0; i < 5; ++i) {
            executor.execute([&, i] {
                std::lock_guard lock(mutex);
                ran.push_back(i);
            });
        }
        EXPECT_EQ(c.serial ? queue.droppedJobs() : pool.droppedJobs(), 3u) << c.name;
        gate.open();
        ASSERT_TRUE(waitUntil(
            [&] {
                std::lock_guard lock(mutex);
                return ran.size() == 2;
            },
            pause))
            << c.name;
        ASSERT_TRUE(pool.waitUntilIdle(20)) << c.name;
        EXPECT_EQ(ran, (std::vector<int>{0, 1})) << c.name;
    }
}

// Quitting drops what waits, cancels the calls in flight that can be cancelled and joins
// them; a job that cannot be cancelled is abandoned once the bound has passed, and nothing
// is queued after.
TEST(WorkerPoolTest, QuittingCancelsWhatIsInFlightAndJoinsWithinItsBound)
{
    WorkerPool cancellable(1, "test-quit-a", 60);
    WorkerPool stubborn(1, "test-quit-b", 60);
    Gate cancelled;
    Gate released;
    std::atomic<int> started{0};
    std::atomic<bool> ranAfter{false};
    std::atomic<bool> queuedRan{false};
    cancellable.execute([&] {
        // A call that may hang, cancelled by quitting (as a keyring call's GCancellable).
        const auto registration = WorkerPool::cancelOnQuit([&] { cancelled.open(); });
        ++started;
        cancelled.wait();
    });
    cancellable.execute([&] { queuedRan = true; });
    stubborn.execute([&] {
        ++started;
        released.wait();
    });
    ASSERT_TRUE(waitUntil([&] { return started.load() == 2; }, pause));

    EXPECT_FALSE(WorkerPool::quitAll(0.05)) << "the stubborn job is abandoned";
    EXPECT_EQ(cancellable.liveThreads(), 0u) << "the cancelled call was joined";
    EXPECT_FALSE(queuedRan.load());
    EXPECT_FALSE(cancellable.tryExecute([&] { ranAfter = true; }));
    bool cancelledAtOnce = false;
    const auto late = WorkerPool::cancelOnQuit([&] { cancelledAtOnce = true; });
    EXPECT_TRUE(cancelledAtOnce) << "a call begun after the quit is cancelled at once";

    // The abandoned worker still runs the pool's code: its pool waits for it before it goes.
    released.open();
}
} // namespace
} // namespace platform
