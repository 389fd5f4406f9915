#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

// A run loop for tests: nothing runs until the test drains or advances it, and
// time is virtual. Constructing one installs it as the main loop for its lifetime.
class VirtualRunLoop final : public RunLoop {
public:
    explicit VirtualRunLoop(Date start = Date(1796040000.0), double uptime = 1000.0);
    ~VirtualRunLoop() override;

    void post(Task fn) override;
    TimerToken postAfter(double seconds, Task fn) override;
    TimerToken scheduleRepeating(double interval, Task fn) override;
    // As Qt's loop does: the interval rounded to whole seconds, each run on a whole second of
    // the uptime (the first one a second later when asked past the half second).
    TimerToken scheduleRepeatingCoalesced(double interval, Task fn) override;
    TimerToken scheduleAt(Date date, Task fn) override;
    // Polled, without waiting, whenever drain() or advance() has run out of work: a watch whose
    // fd is readable then runs, once. One that its own run arms again waits for the next drain.
    TimerToken watchReadable(int fd, Task fn) override;
    bool isMainThread() const override;
    const Clock& clock() const override { return m_clock; }

    // Runs posted work until none is left (work posted meanwhile included); time stands still.
    // Returns the number of tasks run.
    std::size_t drain();
    // Moves time forward, running due timers in time order (FIFO for equal times) and
    // draining posted work after each.
    void advance(double seconds);
    // Moves time without running anything, then runs each overdue repeating timer once
    // and each overdue one-shot, like a machine waking from sleep.
    void stall(double seconds);
    // Moves only the wall clock; wall-clock timers that became due run on the next drain/advance.
    void jumpWall(double seconds);
    // Sets the wall clock to date (uptime unchanged).
    void setNow(Date date);

    std::size_t pendingTasks() const;
    std::size_t activeTimers() const;
    std::size_t activeWatches() const { return m_watches.size(); }
    VirtualClock& virtualClock() { return m_clock; }

private:
    struct Timer {
        double due = 0;            // uptime, or wall seconds when wall is set
        double interval = 0;       // > 0 for repeating timers
        bool wall = false;
        std::uint64_t order = 0;
        std::shared_ptr<Task> fn;
    };

    struct Watch {
        int fd = -1;
        std::shared_ptr<Task> fn;
    };

    TimerToken addTimer(Timer timer);
    // Runs posted work and due timers until none is left.
    std::size_t runPosted();
    bool runNextDueTimer(double limitUptime);
    // Runs the watches whose fds are readable now; returns how many ran.
    std::size_t runReadableWatches();
    void fireDueWallTimers();

    VirtualClock m_clock;
    mutable std::mutex m_mutex;
    std::deque<Task> m_tasks;
    std::map<std::uint64_t, Timer> m_timers;
    std::map<std::uint64_t, Watch> m_watches;
    std::uint64_t m_nextId = 1;
    RunLoop* m_previous = nullptr;
    Lifetime m_lifetime;
};

} // namespace platform
