#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// One worker thread that runs tasks in the order given, for work that must not hold up the
// main loop (reading files). It starts with the first task. Results go back to the main loop
// with RunLoop::post. Destroying the queue drops the tasks not yet begun and waits for the
// running one, so no task outlives its owner.
class BackgroundQueue {
public:
    BackgroundQueue() = default;
    ~BackgroundQueue();

    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    void async(std::function<void()> task);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace platform
