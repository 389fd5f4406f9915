#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Clock.h"

namespace platform {

// Owns a scheduled timer or delayed task; destroying or cancelling it stops it.
class TimerToken {
public:
    TimerToken() = default;
    explicit TimerToken(std::function<void()> cancel);
    TimerToken(TimerToken&& other) noexcept;
    TimerToken& operator=(TimerToken&& other) noexcept;
    TimerToken(const TimerToken&) = delete;
    TimerToken& operator=(const TimerToken&) = delete;
    ~TimerToken();

    void cancel();
    bool isActive() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

// The main run loop. Everything of the application runs on it; other threads
// hand work over with post().
class RunLoop {
public:
    using Task = std::function<void()>;

    virtual ~RunLoop() = default;

    // Runs fn on a later turn of the loop, in FIFO order. Thread-safe.
    virtual void post(Task fn) = 0;

    // The timers below keep their time: each fires within max(5 %, 20 ms) of it (later when
    // the loop is busy), unless its caller asks for coalescing.

    // Runs fn once, seconds from now (monotonic).
    [[nodiscard]] virtual TimerToken postAfter(double seconds, Task fn) = 0;
    // Runs fn every interval seconds, first one interval from now.
    [[nodiscard]] virtual TimerToken scheduleRepeating(double interval, Task fn) = 0;
    // For periodic checks that a second either way does not harm: the interval is rounded to
    // whole seconds (one at least) and fn runs on the loop clock's whole seconds, together with
    // every other such timer, so that the loop wakes less: the first run comes within half a
    // second of one rounded interval from now, the later ones a rounded interval apart.
    [[nodiscard]] virtual TimerToken scheduleRepeatingCoalesced(double interval, Task fn) = 0;
    // Runs fn once when the wall clock reaches date (a past date fires on the next turn); never
    // before it.
    [[nodiscard]] virtual TimerToken scheduleAt(Date date, Task fn) = 0;
    // Runs fn on a later turn once fd has something to read, then watches no more: call again to
    // watch again. The fd stays open and the caller's. Main thread; no thread waits for the fd.
    [[nodiscard]] virtual TimerToken watchReadable(int fd, Task fn) = 0;

    virtual bool isMainThread() const = 0;
    virtual const Clock& clock() const = 0;

    Date now() const { return clock().now(); }
    double uptime() const { return clock().uptime(); }

    // The process-wide main loop: the Qt one in the programs, a virtual one in tests.
    static RunLoop& main();
    static bool hasMain();
    // Installs loop as the main loop; returns the previous one (may be null).
    static RunLoop* setMain(RunLoop* loop);
};

} // namespace platform
