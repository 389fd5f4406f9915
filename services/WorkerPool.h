#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/Executor.h"

namespace ravozozerir {

// Up to a fixed number of threads running jobs in FIFO order; one thread makes a serial
// executor. Workers start with the jobs that need them and end after idleSeconds without one,
// so a pool that waits for work holds no thread. Each worker has an alternate signal stack, so
// a crash report is still written when a worker overflows its stack.
class WorkerPool final : public Executor {
public:
    static constexpr double defaultIdleSeconds = 30.0;
    static constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

    // A job that finds maxQueued others waiting could not start soon: it is dropped and counted.
    WorkerPool(std::size_t threads, std::string name, double idleSeconds = defaultIdleSeconds,
               std::size_t maxQueued = unbounded);
    // Finishes the jobs its workers have taken and joins; jobs still queued are dropped.
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The library's request pool. Never destroyed: requests still in flight at exit are
    // abandoned, never waited for.
    static WorkerPool& shared();

    void execute(Job job) override;

    // Waits until no job is queued or running, at most seconds. For tests and benchmarks.
    bool waitUntilIdle(double seconds);
    // Workers alive now.
    std::size_t liveThreads();
    // Jobs dropped for a full queue.
    std::size_t droppedJobs() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    void run();
    // With the lock held: joins the workers that ended, starts one more.
    void startWorkerLocked();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    std::size_t m_running = 0;
    std::size_t m_sleeping = 0;
    // The queue's length, for lingering workers to watch without the lock.
    std::atomic<std::size_t> m_queued{0};
    bool m_stopping = false;
    std::string m_name;
    std::size_t m_threadCount;
    double m_idleSeconds;
    std::size_t m_maxQueued;
    std::atomic<std::size_t> m_dropped{0};
    std::size_t m_live = 0;
    std::vector<std::thread> m_threads;
    // Workers that ended for want of work, to be joined.
    std::vector<std::thread::id> m_ended;
};

} // namespace ravozozerir
