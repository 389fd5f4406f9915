#include "services/TerminationSignal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "platform/appkit/AppPort.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringFormat.h"

namespace ravozozerir::TerminationSignal {

namespace {

std::atomic<int> g_writeFd{-1};
bool g_installed = false;

// Whether requests reach the run loop; held while one is handed over, so that stop() returns
// only when none is on its way. Never destroyed: the reader outlives the program's statics.
struct Routing {
    std::mutex mutex;
    bool on = false;
};

Routing& routing()
{
    static Routing* state = new Routing;
    return *state;
}

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    const int fd = g_writeFd.load(std::memory_order_relaxed);
    if (fd >= 0)
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    errno = saved;
}

void readRequests(int fd)
{
    char bytes[64];
    for (;;) {
        const ssize_t count = ::read(fd, bytes, sizeof bytes);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        std::lock_guard lock(routing().mutex);
        if (!routing().on)
            continue;
        for (ssize_t i = 0; i < count; ++i)
            platform::RunLoop::main().post([] { platform::AppPort::shared().terminate(); });
    }
}

void handle(int signal)
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(signal, &action, nullptr) != 0)
        platform::Logger("ravozozerir", "Termination")
            .error(platform::strprintf("cannot handle signal %d: %s", signal, std::strerror(errno)));
}

} // namespace

void install()
{
    {
        std::lock_guard lock(routing().mutex);
        routing().on = true;
    }
    if (g_installed)
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        platform::Logger("ravozozerir", "Termination")
            .error(platform::strprintf("cannot make the signal pipe: %s", std::strerror(errno)));
        return;
    }
    // The reader waits; only the handler's end must never block.
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) & ~O_NONBLOCK);
    g_writeFd.store(fds[1]);
    std::thread(readRequests, fds[0]).detach();
    handle(SIGTERM);
    g_installed = true;
}

void route(int signal)
{
    install();
    if (g_installed)
        handle(signal);
}

bool isInstalled()
{
    return g_installed;
}

void stop()
{
    std::lock_guard lock(routing().mutex);
    routing().on = false;
}

} // namespace ravozozerir::TerminationSignal
