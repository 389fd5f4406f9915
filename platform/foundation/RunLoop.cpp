#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

namespace {
std::atomic<RunLoop*> g_main{nullptr};
}

TimerToken::TimerToken(std::function<void()> cancel)
    : m_cancel(std::move(cancel))
{
}

TimerToken::TimerToken(TimerToken&& other) noexcept
    : m_cancel(std::exchange(other.m_cancel, nullptr))
{
}

TimerToken& TimerToken::operator=(TimerToken&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_cancel = std::exchange(other.m_cancel, nullptr);
    }
    return *this;
}

TimerToken::~TimerToken()
{
    cancel();
}

void TimerToken::cancel()
{
    if (auto cancel = std::exchange(m_cancel, nullptr))
        cancel();
}

TimerToken RunLoop::watchReadable(int fd, Task fn)
{
    struct Watch {
        std::atomic<bool> cancelled{false};
        int stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        std::thread waiter;
        ~Watch()
        {
            if (stopFd >= 0)
                ::close(stopFd);
        }
    };
    auto watch = std::make_shared<Watch>();
    auto task = std::make_shared<Task>(std::move(fn));
    watch->waiter = std::thread([this, fd, stopFd = watch->stopFd, cancelled = std::weak_ptr<Watch>(watch), task] {
        ::pthread_setname_np(::pthread_self(), "fd-watch");
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        for (;;) {
            const int ready = ::poll(fds, stopFd >= 0 ? 2 : 1, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0 || fds[1].revents)
                return;
            break;
        }
        post([cancelled, task] {
            // A watch cancelled after its fd became readable must not run.
            if (auto alive = cancelled.lock(); alive && !alive->cancelled.load())
                (*task)();
        });
    });
    return TimerToken([watch] {
        watch->cancelled = true;
        if (watch->stopFd >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] auto written = ::write(watch->stopFd, &one, sizeof one);
        }
        if (watch->waiter.joinable())
            watch->waiter.join();
    });
}

RunLoop& RunLoop::main()
{
    RunLoop* loop = g_main.load();
    if (!loop) {
        // A programming error: every program and test installs its loop first.
        std::fputs("nulva: no main run loop installed\n", stderr);
        std::abort();
    }
    return *loop;
}

bool RunLoop::hasMain()
{
    return g_main.load() != nullptr;
}

RunLoop* RunLoop::setMain(RunLoop* loop)
{
    return g_main.exchange(loop);
}

} // namespace platform
