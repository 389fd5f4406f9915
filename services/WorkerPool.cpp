#include "services/WorkerPool.h"

#include <algorithm>
#include <chrono>

#include <pthread.h>

#include "platform/crash/AlternateSignalStack.h"

namespace ravozozerir {

namespace {

// How long a worker that ran out of jobs watches for the next before it sleeps, counted
// in pause instructions (tens of microseconds): a burst of events then costs the caller
// no wake-up call into the kernel, and a lone event costs the worker next to nothing.
constexpr int lingerSpins = 2000;
constexpr int gatherSpins = 100;

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

WorkerPool::WorkerPool(std::size_t threads, std::string name, double idleSeconds, std::size_t maxQueued)
    : m_name(std::move(name))
    , m_threadCount(threads == 0 ? 1 : threads)
    , m_idleSeconds(idleSeconds)
    , m_maxQueued(maxQueued)
{
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    for (auto& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
}

WorkerPool& WorkerPool::shared()
{
    static WorkerPool* pool = new WorkerPool(2, "ravozozerir");
    return *pool;
}

void WorkerPool::execute(Job job)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        // Kept, it would hold its memory for as long as the callers outpace the workers.
        if (m_jobs.size() >= m_maxQueued) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        m_jobs.push_back(std::move(job));
        m_queued.store(m_jobs.size(), std::memory_order_relaxed);
        // A busy or lingering worker takes the job itself; only a sleeping one needs the wake-up.
        wake = m_sleeping > 0;
        // Nobody to wake: one more worker, up to the pool's size.
        if (!wake && m_live < m_threadCount)
            startWorkerLocked();
    }
    if (wake)
        m_wake.notify_one();
}

void WorkerPool::startWorkerLocked()
{
    // An ended worker holds the lock no more: joining it here cannot wait long.
    for (const std::thread::id id : m_ended) {
        for (auto it = m_threads.begin(); it != m_threads.end(); ++it) {
            if (it->get_id() == id) {
                it->join();
                m_threads.erase(it);
                break;
            }
        }
    }
    m_ended.clear();
    m_threads.emplace_back([this] { run(); });
    ++m_live;
}

std::size_t WorkerPool::liveThreads()
{
    std::lock_guard lock(m_mutex);
    return m_live;
}

bool WorkerPool::waitUntilIdle(double seconds)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::duration<double>(seconds),
                           [this] { return m_jobs.empty() && m_running == 0; });
}

void WorkerPool::run()
{
    ::pthread_setname_np(::pthread_self(), m_name.substr(0, 15).c_str());
    platform::ensureAlternateSignalStack();
    std::vector<Job> batch;
    std::unique_lock lock(m_mutex);
    while (true) {
        ++m_sleeping;
        const bool woken = m_wake.wait_for(lock, std::chrono::duration<double>(m_idleSeconds),
                                           [this] { return m_stopping || !m_jobs.empty(); });
        --m_sleeping;
        if (m_stopping)
            return;
        if (!woken) {
            // No work for a while: the next job starts a worker again.
            --m_live;
            m_ended.push_back(std::this_thread::get_id());
            return;
        }
        // A fair share of the queue per lock, so a burst does not hand the lock back and
        // forth for every job, and no worker hoards work the others could run.
        const std::size_t share = std::min<std::size_t>((m_jobs.size() + m_threadCount - 1) / m_threadCount, 32);
        for (std::size_t i = 0; i < share; ++i) {
            batch.push_back(std::move(m_jobs.front()));
            m_jobs.pop_front();
        }
        const std::size_t taken = batch.size();
        m_running += taken;
        m_queued.store(m_jobs.size(), std::memory_order_relaxed);
        lock.unlock();
        for (Job& job : batch) {
            if (job)
                job();
            job = nullptr;
        }
        batch.clear();
        int spin = 0;
        while (spin < lingerSpins && m_queued.load(std::memory_order_relaxed) == 0) {
            cpuRelax();
            ++spin;
        }
        // Work arrived while lingering: give the burst a moment to grow, so one lock takes
        // several jobs instead of meeting the caller's lock at every event.
        for (int gather = 0; spin < lingerSpins && gather < gatherSpins; ++gather)
            cpuRelax();
        lock.lock();
        m_running -= taken;
        if (m_jobs.empty() && m_running == 0)
            m_idle.notify_all();
    }
}

} // namespace ravozozerir
