#pragma once

#include <memory>
#include <thread>

#include "platform/foundation/RunLoop.h"

class QObject;

namespace platform {

// The main run loop of the programs: Qt's event loop. Build it after the
// QCoreApplication, on the main thread; it installs itself as the main loop.
class QtRunLoop final : public RunLoop {
public:
    QtRunLoop();
    ~QtRunLoop() override;

    void post(Task fn) override;
    TimerToken postAfter(double seconds, Task fn) override;
    TimerToken scheduleRepeating(double interval, Task fn) override;
    TimerToken scheduleRepeatingCoalesced(double interval, Task fn) override;
    TimerToken scheduleAt(Date date, Task fn) override;
    TimerToken watchReadable(int fd, Task fn) override;
    bool isMainThread() const override;
    const Clock& clock() const override { return m_clock; }

private:
    TimerToken startTimer(int milliseconds, bool repeating, bool coalesced, Task fn);
    TimerToken waitUntil(Date date, std::shared_ptr<Task> fn);

    SystemClock m_clock;
    std::thread::id m_mainThread;
    QObject* m_context;
    RunLoop* m_previous = nullptr;
};

} // namespace platform
