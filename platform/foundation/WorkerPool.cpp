#include "platform/foundation/WorkerPool.h"

#include <algorithm>
#include <map>
#include <utility>

#include <pthread.h>

#include "platform/foundation/AlternateSignalStack.h"

namespace platform {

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

// Every pool alive and every call that quitting cancels. Never destroyed: pools and calls may
// outlive static destruction.
struct Registry {
    // Held while quitting joins the pools, so that none is destroyed meanwhile.
    std::mutex poolsMutex;
    std::vector<WorkerPool*> pools;
    // Apart, so that a call ending while the pools are joined can let go of its registration.
    std::mutex cancelsMutex;
    std::map<std::uint64_t, std::function<void()>> cancels;
    std::uint64_t nextCancel = 1;
    std::atomic<bool> quitting{false};
};

Registry& registry()
{
    static auto* instance = new Registry;
    return *instance;
}

} // namespace

WorkerPool::WorkerPool(std::size_t threads, std::string name, double idleSeconds, std::size_t maxQueued)
    : m_name(std::move(name))
    , m_threadCount(threads == 0 ? 1 : threads)
    , m_idleSeconds(idleSeconds)
    , m_maxQueued(maxQueued)
{
    Registry& all = registry();
    std::lock_guard lock(all.poolsMutex);
    all.pools.push_back(this);
    m_stopping = all.quitting.load();
    m_stopped = m_stopping;
}

WorkerPool::~WorkerPool()
{
    {
        Registry& all = registry();
        std::lock_guard lock(all.poolsMutex);
        std::erase(all.pools, this);
    }
    stop();
    // Also the workers an earlier quit abandoned: they still run this pool's code.
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_live == 0; });
    for (auto& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
}

WorkerPool& WorkerPool::shared()
{
    static WorkerPool* pool = new WorkerPool(4, "worker");
    return *pool;
}

std::shared_ptr<Executor> WorkerPool::sharedExecutor()
{
    return std::shared_ptr<Executor>(&shared(), [](Executor*) {});
}

WorkerPool& WorkerPool::mayHang()
{
    static WorkerPool* pool = new WorkerPool(1, "may-hang");
    return *pool;
}

void WorkerPool::execute(Job job)
{
    enqueue(std::move(job), true);
}

bool WorkerPool::tryExecute(Job job)
{
    return enqueue(std::move(job), true);
}

std::size_t WorkerPool::droppedJobs() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

bool WorkerPool::enqueue(Job job, bool bounded)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return false;
        if (bounded && m_maxQueued != unbounded && m_jobs.size() >= m_maxQueued) {
            ++m_dropped;
            return false;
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
    return true;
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

void WorkerPool::stop()
{
    std::deque<Job> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_stopped = true;
        dropped.swap(m_jobs);
        m_queued.store(0, std::memory_order_relaxed);
    }
    m_wake.notify_all();
    // Outside the lock: a dropped job may own what ends a serial queue's wait.
    dropped.clear();
}

bool WorkerPool::joinUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    const bool ended = m_idle.wait_until(lock, deadline, [this] { return m_live == 0; });
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        if (std::find(m_ended.begin(), m_ended.end(), it->get_id()) != m_ended.end()) {
            it->join();
        } else {
            it->detach();
        }
        it = m_threads.erase(it);
    }
    m_ended.clear();
    return ended;
}

bool WorkerPool::quitAll(double seconds)
{
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    Registry& all = registry();
    std::lock_guard pools(all.poolsMutex);
    // Stopped first: a worker freed by a cancelled call must find its queue already dropped.
    for (WorkerPool* pool : all.pools)
        pool->stop();
    {
        std::lock_guard cancels(all.cancelsMutex);
        all.quitting = true;
        for (auto& [id, cancel] : all.cancels) {
            if (cancel)
                cancel();
            cancel = nullptr;
        }
    }
    bool joined = true;
    for (WorkerPool* pool : all.pools)
        joined = pool->joinUntil(deadline) && joined;
    return joined;
}

WorkerPool::CancelOnQuit WorkerPool::cancelOnQuit(std::function<void()> cancel)
{
    Registry& all = registry();
    std::unique_lock lock(all.cancelsMutex);
    if (all.quitting) {
        lock.unlock();
        if (cancel)
            cancel();
        return CancelOnQuit();
    }
    const std::uint64_t id = all.nextCancel++;
    all.cancels.emplace(id, std::move(cancel));
    return CancelOnQuit(id);
}

WorkerPool::CancelOnQuit::CancelOnQuit(CancelOnQuit&& other) noexcept
    : m_id(std::exchange(other.m_id, 0))
{
}

WorkerPool::CancelOnQuit& WorkerPool::CancelOnQuit::operator=(CancelOnQuit&& other) noexcept
{
    if (this != &other) {
        CancelOnQuit gone(std::move(*this));
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

WorkerPool::CancelOnQuit::~CancelOnQuit()
{
    if (m_id == 0)
        return;
    Registry& all = registry();
    std::lock_guard lock(all.cancelsMutex);
    all.cancels.erase(m_id);
}

void WorkerPool::run()
{
    ::pthread_setname_np(::pthread_self(), m_name.substr(0, 15).c_str());
    ensureAlternateSignalStack();
    std::vector<Job> batch;
    std::unique_lock lock(m_mutex);
    const auto end = [this] {
        --m_live;
        m_ended.push_back(std::this_thread::get_id());
        m_idle.notify_all();
    };
    while (true) {
        ++m_sleeping;
        const bool woken = m_wake.wait_for(lock, std::chrono::duration<double>(m_idleSeconds),
                                           [this] { return m_stopping || !m_jobs.empty(); });
        --m_sleeping;
        if (m_stopping || !woken) {
            // No work for a while: the next job starts a worker again.
            end();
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
            // A job taken with the batch but not begun is dropped as a queued one.
            if (job && !m_stopped.load(std::memory_order_relaxed))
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

struct SerialQueue::State {
    mutable std::mutex mutex;
    std::condition_variable idle;
    std::deque<Job> jobs;
    std::size_t maxQueued = WorkerPool::unbounded;
    std::size_t dropped = 0;
    // A drain is queued on the pool or running.
    bool scheduled = false;
    bool running = false;
    std::thread::id runner;
    bool closed = false;
};

SerialQueue::SerialQueue(WorkerPool& pool, std::size_t maxQueued)
    : m_pool(pool)
    , m_state(std::make_shared<State>())
{
    m_state->maxQueued = maxQueued;
}

SerialQueue::~SerialQueue()
{
    std::deque<Job> dropped;
    std::unique_lock lock(m_state->mutex);
    m_state->closed = true;
    dropped.swap(m_state->jobs);
    // A job that ends its own queue cannot wait for itself.
    m_state->idle.wait(lock, [this] { return !m_state->running || m_state->runner == std::this_thread::get_id(); });
    lock.unlock();
}

void SerialQueue::execute(Job job)
{
    tryExecute(std::move(job));
}

bool SerialQueue::tryExecute(Job job)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->closed)
            return false;
        if (m_state->maxQueued != WorkerPool::unbounded && m_state->jobs.size() >= m_state->maxQueued) {
            ++m_state->dropped;
            return false;
        }
        m_state->jobs.push_back(std::move(job));
        if (m_state->scheduled)
            return true;
        m_state->scheduled = true;
    }
    drain(m_pool, m_state);
    return true;
}

std::size_t SerialQueue::droppedJobs() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->dropped;
}

void SerialQueue::drain(WorkerPool& pool, const std::shared_ptr<State>& state)
{
    // Ends the queue when its turn is dropped unrun (the pool has quit), so that nothing waits
    // for jobs that will never run: their owners see them dropped.
    struct Turn {
        std::shared_ptr<State> state;
        bool ran = false;
        ~Turn()
        {
            if (ran)
                return;
            std::deque<Job> dropped;
            std::lock_guard lock(state->mutex);
            dropped.swap(state->jobs);
            state->closed = true;
            state->scheduled = false;
        }
    };
    auto turn = std::make_shared<Turn>();
    turn->state = state;
    // One job per turn, then back in the pool's line, so a long queue shares the threads.
    pool.enqueue(
        [&pool, turn] {
            turn->ran = true;
            State& queue = *turn->state;
            Job job;
            {
                std::lock_guard lock(queue.mutex);
                if (queue.closed || queue.jobs.empty()) {
                    queue.scheduled = false;
                    return;
                }
                job = std::move(queue.jobs.front());
                queue.jobs.pop_front();
                queue.running = true;
                queue.runner = std::this_thread::get_id();
            }
            if (job)
                job();
            job = nullptr;
            bool more = false;
            {
                std::lock_guard lock(queue.mutex);
                queue.running = false;
                queue.runner = {};
                more = !queue.closed && !queue.jobs.empty();
                if (!more)
                    queue.scheduled = false;
            }
            queue.idle.notify_all();
            if (more)
                drain(pool, turn->state);
        },
        false);
}

} // namespace platform
