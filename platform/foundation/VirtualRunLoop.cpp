/*
 * Runs posted tasks, timers and readable-fd watches on the calling thread, against a clock that
 * moves on request. Tasks wait in a queue; timers and watches sit in maps keyed by ids from one
 * shared counter, and the tokens handed out erase by that id. drain() works at the current time,
 * advance() steps the clock from one due timer to the next and drains after each, and stall()
 * jumps first and catches up afterwards. The mutex guards the task queue alone, so timers and
 * watches belong to the loop's own thread.
 */
#include "platform/foundation/VirtualRunLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>

namespace platform {

namespace {
thread_local bool t_isLoopThread = false;
}

VirtualRunLoop::VirtualRunLoop(Date start, double uptime)
    : m_clock(start, uptime)
{
    t_isLoopThread = true;
    m_previous = RunLoop::setMain(this);
}

VirtualRunLoop::~VirtualRunLoop()
{
    RunLoop::setMain(m_previous);
    m_lifetime.end();
    // Tasks may own tokens of this loop; clear them while the loop still exists.
    std::deque<Task> tasks;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out under the lock but destroyed after it, since a task's destructor may call
        // post() and the mutex is not recursive.
        tasks.swap(m_tasks);
    }
    tasks.clear();
    auto timers = std::move(m_timers);
    timers.clear();
    auto watches = std::move(m_watches);
    watches.clear();
}

void VirtualRunLoop::post(Task fn)
{
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(fn));
}

TimerToken VirtualRunLoop::addTimer(Timer timer)
{
    const std::uint64_t id = m_nextId++;
    // Ids start at 1 and only grow, so they double as the first tie-break order and leave 0 free
    // to mean "none" in runNextDueTimer().
    timer.order = id;
    m_timers.emplace(id, std::move(timer));
    return TimerToken(m_lifetime.whileAlive([this, id] { m_timers.erase(id); }));
}

TimerToken VirtualRunLoop::postAfter(double seconds, Task fn)
{
    Timer timer;
    timer.due = m_clock.uptime() + std::max(seconds, 0.0);
    timer.fn = std::make_shared<Task>(std::move(fn));
    return addTimer(std::move(timer));
}

TimerToken VirtualRunLoop::scheduleRepeating(double interval, Task fn)
{
    Timer timer;
    // A positive interval is what marks a timer as repeating, so zero or less becomes a
    // millisecond instead of making it a one-shot.
    timer.interval = interval > 0 ? interval : 1e-3;
    timer.due = m_clock.uptime() + timer.interval;
    timer.fn = std::make_shared<Task>(std::move(fn));
    return addTimer(std::move(timer));
}

TimerToken VirtualRunLoop::scheduleRepeatingCoalesced(double interval, Task fn)
{
    Timer timer;
    const double rounded = std::floor(interval + 0.5);
    timer.interval = rounded >= 1.0 ? rounded : 1.0;
    const double uptime = m_clock.uptime();
    const double second = std::floor(uptime);
    // Asked for 1.4 s at uptime 1000.7, the interval rounds to 1, the second is 1000, and being
    // past the half adds one: due at 1002. At 1000.5 it would be 1001.
    timer.due = second + timer.interval + (uptime - second > 0.5 ? 1.0 : 0.0);
    timer.fn = std::make_shared<Task>(std::move(fn));
    return addTimer(std::move(timer));
}

TimerToken VirtualRunLoop::scheduleAt(Date date, Task fn)
{
    Timer timer;
    timer.wall = true;
    // Kept as wall seconds and converted only when timers are compared, so a later jump of the
    // wall clock shifts it.
    timer.due = date.timeIntervalSince1970();
    timer.fn = std::make_shared<Task>(std::move(fn));
    return addTimer(std::move(timer));
}

TimerToken VirtualRunLoop::watchReadable(int fd, Task fn)
{
    const std::uint64_t id = m_nextId++;
    m_watches.emplace(id, Watch{fd, std::make_shared<Task>(std::move(fn))});
    return TimerToken(m_lifetime.whileAlive([this, id] { m_watches.erase(id); }));
}

std::size_t VirtualRunLoop::runReadableWatches()
{
    if (m_watches.empty())
        return 0;
    // A snapshot, with ids and fds matched by index, because the tasks run below may add or erase
    // watches.
    std::vector<std::uint64_t> ids;
    std::vector<pollfd> fds;
    for (const auto& [id, watch] : m_watches) {
        ids.push_back(id);
        fds.push_back(pollfd{watch.fd, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), 0) <= 0)
        return 0;
    std::size_t ran = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // A hang-up or an error reads too (as end of file or the error), as on Qt's poller.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        auto it = m_watches.find(ids[i]);
        if (it == m_watches.end())
            continue; // cancelled by an earlier one's run
        std::shared_ptr<Task> fn = it->second.fn;
        // Erased before the run: a watch fires once, and fn keeps the task alive while it runs.
        m_watches.erase(it);
        (*fn)();
        ++ran;
    }
    return ran;
}

bool VirtualRunLoop::isMainThread() const
{
    return t_isLoopThread;
}

std::size_t VirtualRunLoop::pendingTasks() const
{
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

std::size_t VirtualRunLoop::activeTimers() const
{
    return m_timers.size();
}

std::size_t VirtualRunLoop::drain()
{
    std::size_t count = runPosted();
    // Once per drain, so that a watch armed again by its own run cannot hold the drain forever.
    if (const std::size_t watched = runReadableWatches())
        count += watched + runPosted();
    return count;
}

std::size_t VirtualRunLoop::runPosted()
{
    std::size_t count = 0;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(m_mutex);
            if (m_tasks.empty()) {
                task = nullptr;
            } else {
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
        }
        if (task) {
            task();
            ++count;
            continue;
        }
        // Timers that are already due (a zero delay, a wall date in the past) run too.
        if (!runNextDueTimer(m_clock.uptime()))
            break;
        ++count;
    }
    return count;
}

// Runs the earliest timer due at or before limitUptime, moving the clock to its time.
bool VirtualRunLoop::runNextDueTimer(double limitUptime)
{
    const double uptime = m_clock.uptime();
    const double wallNow = m_clock.now().timeIntervalSince1970();
    std::uint64_t bestId = 0;
    double bestDue = std::numeric_limits<double>::infinity();
    std::uint64_t bestOrder = 0;
    for (const auto& [id, timer] : m_timers) {
        // Puts both kinds on the uptime scale: at uptime 1000 and wall 5000, a wall timer due at
        // 5030 counts as 1030. An infinite due never beats the starting bestDue, which is how
        // stall() hides one-shots.
        const double due = timer.wall ? uptime + (timer.due - wallNow) : timer.due;
        if (due < bestDue || (due == bestDue && timer.order < bestOrder)) {
            bestDue = due;
            bestOrder = timer.order;
            bestId = id;
        }
    }
    if (bestId == 0 || bestDue > limitUptime)
        return false;

    if (bestDue > uptime)
        m_clock.advance(bestDue - uptime);

    auto it = m_timers.find(bestId);
    std::shared_ptr<Task> fn = it->second.fn;
    if (it->second.interval > 0) {
        // Counted from the old due time, not from now, so late runs cause no drift; the new order
        // puts it behind other timers due at the same moment.
        it->second.due += it->second.interval;
        it->second.order = m_nextId++;
    } else {
        m_timers.erase(it);
    }
    (*fn)();
    return true;
}

void VirtualRunLoop::advance(double seconds)
{
    const double target = m_clock.uptime() + std::max(seconds, 0.0);
    drain();
    while (runNextDueTimer(target))
        drain();
    if (m_clock.uptime() < target)
        m_clock.advance(target - m_clock.uptime());
    drain();
}

void VirtualRunLoop::stall(double seconds)
{
    m_clock.advance(std::max(seconds, 0.0));
    const double uptime = m_clock.uptime();
    const double wallNow = m_clock.now().timeIntervalSince1970();
    // Every overdue timer is moved out of reach before any of them runs, so that the draining
    // between them cannot fire one again: each fires exactly once.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> overdue; // order, id
    for (auto& [id, timer] : m_timers) {
        const bool due = timer.wall ? timer.due <= wallNow : timer.due <= uptime;
        if (!due)
            continue;
        // Noted before the order is renewed below, so overdue timers run in the order they were
        // scheduled or last re-armed, whatever their due times.
        overdue.emplace_back(timer.order, id);
        if (timer.interval > 0) {
            // A missed timer fires once, then keeps its schedule.
            const double missed = std::floor((uptime - timer.due) / timer.interval) + 1;
            // With uptime 1010, due 1003 and interval 2, missed is floor(3.5) + 1 = 4, so the next
            // due is 1011, past the present.
            timer.due += missed * timer.interval;
            timer.order = m_nextId++;
        } else {
            timer.wall = false;
            timer.due = std::numeric_limits<double>::infinity();
        }
    }
    std::sort(overdue.begin(), overdue.end());
    for (const auto& [order, id] : overdue) {
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            continue; // cancelled by an earlier one's work
        std::shared_ptr<Task> fn = it->second.fn;
        if (it->second.interval <= 0)
            m_timers.erase(it);
        (*fn)();
        drain();
    }
    drain();
}

void VirtualRunLoop::jumpWall(double seconds)
{
    // Pending wall timers need no update here, as their distance from the wall clock is worked out
    // afresh at each search.
    m_clock.jumpWall(seconds);
}

void VirtualRunLoop::setNow(Date date)
{
    m_clock.setNow(date);
}

} // namespace platform
