#include "services/TerminationSignal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/appkit/AppPort.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringFormat.h"

namespace ravozozerir::TerminationSignal {

namespace {

std::atomic<int> g_writeFd{-1};
int g_readFd = -1;
bool g_installed = false;
// Main thread. Held by a leaked box: a token may outlive the program's statics' order.
platform::TimerToken& watch()
{
    static auto* token = new platform::TimerToken;
    return *token;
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

// Takes what the pipe holds; returns the number of signals.
std::size_t takeBytes()
{
    std::size_t signals = 0;
    char bytes[64];
    for (;;) {
        const ssize_t count = ::read(g_readFd, bytes, sizeof bytes);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return signals;
        signals += static_cast<std::size_t>(count);
    }
}

void watchPipe()
{
    watch() = platform::RunLoop::main().watchReadable(g_readFd, [] {
        const std::size_t signals = takeBytes();
        watchPipe();
        // One request per signal, each on a turn of its own, as a quit may be under way.
        for (std::size_t i = 0; i < signals; ++i)
            platform::RunLoop::main().post([] { platform::AppPort::shared().terminate(); });
    });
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
    if (!g_installed) {
        int fds[2];
        // Both ends non-blocking: the handler must never wait, nor the loop that reads.
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
            platform::Logger("ravozozerir", "Termination")
                .error(platform::strprintf("cannot make the signal pipe: %s", std::strerror(errno)));
            return;
        }
        g_readFd = fds[0];
        g_writeFd.store(fds[1]);
        handle(SIGTERM);
        g_installed = true;
    }
    // Signals that came while stopped were absorbed; the watch is on the current main loop.
    takeBytes();
    watchPipe();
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
    watch().cancel();
}

} // namespace ravozozerir::TerminationSignal
