#include "platform/appkit/DetachedProcess.h"

#include <cerrno>
#include <cstring>
#include <map>

#include <fcntl.h>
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

// How the child is set up, made before any fork: a forked copy of a threaded program may not
// allocate.
class SpawnSetup {
public:
    explicit SpawnSetup(Terminal terminal)
        : m_detached(terminal == Terminal::detached)
    {
        if (!m_detached)
            return;
        ::posix_spawnattr_init(&m_attributes);
        ::posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSID);
        ::posix_spawn_file_actions_init(&m_actions);
        ::posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&m_actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    ~SpawnSetup()
    {
        if (!m_detached)
            return;
        ::posix_spawn_file_actions_destroy(&m_actions);
        ::posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // posix_spawnp's status.
    int spawn(pid_t* pid, char* const* argv) const
    {
        return ::posix_spawnp(pid, argv[0], m_detached ? &m_actions : nullptr, m_detached ? &m_attributes : nullptr,
                              argv, environ);
    }

private:
    bool m_detached;
    posix_spawn_file_actions_t m_actions{};
    posix_spawnattr_t m_attributes{};
};

// The middle process spawns the program and ends at once, leaving it to init; its exit status
// carries the spawn's error number.
int spawnThroughMiddle(const SpawnSetup& setup, char* const* argv)
{
    const pid_t middle = ::fork();
    if (middle < 0)
        return errno;
    if (middle == 0) {
        pid_t ignored = 0;
        ::_exit(setup.spawn(&ignored, argv));
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0) {
        if (errno != EINTR)
            return errno;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : ECHILD;
}

} // namespace

std::string startDetached(const std::vector<std::string>& argv, Terminal terminal)
{
    if (argv.empty())
        return "no program";
    std::vector<std::string> copies = argv;
    std::vector<char*> pointers;
    for (std::string& argument : copies)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const SpawnSetup setup(terminal);

    if (!RunLoop::hasMain() || !RunLoop::main().isMainThread() || !kernelHasPidfd()) {
        const int error = spawnThroughMiddle(setup, pointers.data());
        return error == 0 ? std::string() : std::strerror(error);
    }
    pid_t pid = 0;
    const int status = setup.spawn(&pid, pointers.data());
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
