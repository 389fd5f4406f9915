#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Executor.h"

namespace platform {

// The program's executor: up to a fixed number of named threads running jobs in FIFO order.
// Workers start with the jobs that need them and end after idleSeconds without one, so a pool
// that waits for work holds no thread. A pool with maxQueued drops (and counts) a job that
// would wait behind that many others. Each worker has an alternate signal stack, so a crash
// report is still written when a worker overflows its stack. A job touches no main-thread
// state: it hands its result to the main loop with RunLoop::post.
class WorkerPool final : public Executor {
public:
    static constexpr double defaultIdleSeconds = 30.0;
    static constexpr std::size_t unbounded = 0;

    WorkerPool(std::size_t threads, std::string name, double idleSeconds = defaultIdleSeconds,
               std::size_t maxQueued = unbounded);
    // Finishes the jobs its workers have taken and joins; jobs still queued are dropped.
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // File reads, HTTP, speech; serial work goes through a SerialQueue on it. Never destroyed.
    static WorkerPool& shared();
    // A thread of its own for calls that may hang for long (the keyring), so that they never
    // hold up the shared pool. Never destroyed.
    static WorkerPool& mayHang();
    // shared() for those that hold their executor.
    static std::shared_ptr<Executor> sharedExecutor();

    // A job that cannot be queued (the bound is reached, or the pool has quit) is dropped.
    void execute(Job job) override;
    // The same; whether the job was queued.
    bool tryExecute(Job job);
    // Jobs dropped for the bound since the pool began.
    std::size_t droppedJobs() const;

    // Waits until no job is queued or running, at most seconds. For tests and benchmarks.
    bool waitUntilIdle(double seconds);
    // Workers alive now.
    std::size_t liveThreads();

    // At quit: every pool drops its queued jobs and takes no more, every call registered with
    // cancelOnQuit is cancelled, and the workers are joined within seconds in all. A worker
    // still busy then (a request in flight) is abandoned to the process's end. Whether all
    // were joined.
    static bool quitAll(double seconds);

    // A way to cancel a call in flight (a GCancellable, say) when the program quits; it ends
    // with the registration, which the call keeps while it runs.
    class CancelOnQuit {
    public:
        CancelOnQuit() = default;
        CancelOnQuit(CancelOnQuit&& other) noexcept;
        CancelOnQuit& operator=(CancelOnQuit&& other) noexcept;
        CancelOnQuit(const CancelOnQuit&) = delete;
        CancelOnQuit& operator=(const CancelOnQuit&) = delete;
        ~CancelOnQuit();

    private:
        friend class WorkerPool;
        explicit CancelOnQuit(std::uint64_t id)
            : m_id(id)
        {
        }
        std::uint64_t m_id = 0;
    };
    // cancel runs at most once, on the quitting thread; at once when the program has quit.
    [[nodiscard]] static CancelOnQuit cancelOnQuit(std::function<void()> cancel);

private:
    friend class SerialQueue;

    bool enqueue(Job job, bool bounded);
    void run();
    // With the lock held: joins the workers that ended, starts one more.
    void startWorkerLocked();
    // Drops the queue and tells the workers to end.
    void stop();
    // Joins the workers that end before deadline; abandons the rest. Whether all ended.
    bool joinUntil(std::chrono::steady_clock::time_point deadline);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    std::size_t m_running = 0;
    std::size_t m_sleeping = 0;
    // The queue's length, for lingering workers to watch without the lock.
    std::atomic<std::size_t> m_queued{0};
    bool m_stopping = false;
    // m_stopping, for the workers between the jobs of a batch.
    std::atomic<bool> m_stopped{false};
    std::string m_name;
    std::size_t m_threadCount;
    double m_idleSeconds;
    std::size_t m_maxQueued;
    std::size_t m_dropped = 0;
    std::size_t m_live = 0;
    std::vector<std::thread> m_threads;
    // Workers that ended, to be joined.
    std::vector<std::thread::id> m_ended;
};

// Jobs that must not overlap, run one at a time in the order given, on a pool's threads: a
// queue holds no thread of its own. Destroying it drops the jobs not yet begun and waits for
// the running one, so no job outlives its owner.
class SerialQueue final : public Executor {
public:
    explicit SerialQueue(WorkerPool& pool = WorkerPool::shared(), std::size_t maxQueued = WorkerPool::unbounded);
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Dropped when maxQueued jobs already wait, or once the queue or its pool has ended.
    void execute(Job job) override;
    bool tryExecute(Job job);
    std::size_t droppedJobs() const;

private:
    struct State;
    static void drain(WorkerPool& pool, const std::shared_ptr<State>& state);

    WorkerPool& m_pool;
    std::shared_ptr<State> m_state;
};

} // namespace platform
