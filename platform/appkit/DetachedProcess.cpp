#include "platform/appkit/DetachedProcess.h"

#include <cerrno>
#include <cstring>
#include <map>

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

extern char** environ;

namespace platform {

namespace {

// The children being waited for, by pidfd. Main thread; leaked, as a child may outlive the
// program's statics.
std::map<int, TimerToken>& reapers()
{
    static auto* watches = new std::map<int, TimerToken>;
    return *watches;
}

int openPidfd(pid_t pid)
{
    // Debian 12's C library has no wrapper for it.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool kernelHasPidfd()
{
    static const bool has = [] {
        const int fd = openPidfd(::getpid());
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }();
    return has;
}

void reapWhenEnded(pid_t pid, int pidfd)
{
    reapers()[pidfd] = RunLoop::main().watchReadable(pidfd, [pid, pidfd] {
        int ignored = 0;
        while (::waitpid(pid, &ignored, WNOHANG) < 0 && errno == EINTR) {
        }
        ::close(pidfd);
        reapers().erase(pidfd);
    });
}

// The middle process spawns the program and ends at once, leaving it to init; its exit status
// carries the spawn's error number.
int spawnThroughMiddle(char* const* argv)
{
    const pid_t middle = ::fork();
    if (middle < 0)
        return errno;
    if (middle == 0) {
        pid_t ignored = 0;
        ::_exit(::posix_spawnp(&ignored, argv[0], nullptr, nullptr, argv, environ));
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0) {
        if (errno != EINTR)
            return errno;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : ECHILD;
}

} // namespace

std::string startDetached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return "no program";
    std::vector<std::string> copies = argv;
    std::vector<char*> pointers;
    for (std::string& argument : copies)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    if (!RunLoop::hasMain() || !RunLoop::main().isMainThread() || !kernelHasPidfd()) {
        const int error = spawnThroughMiddle(pointers.data());
        return error == 0 ? std::string() : std::strerror(error);
    }
    pid_t pid = 0;
    const int status = ::posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ);
    if (status != 0)
        return std::strerror(status);
    if (const int pidfd = openPidfd(pid); pidfd >= 0) {
        reapWhenEnded(pid, pidfd);
    } else {
        // Out of descriptors: a zombie until this program ends beats a thread that waits.
        Logger("studio.quorvale.Nulva", "app").error(std::string("started program not watched: ") + std::strerror(errno));
    }
    return {};
}

} // namespace platform
