/*
 * Forks, runs the body in the child and carries its text back through a pipe. The parent reads to
 * end of file before it waits, so text larger than the pipe's buffer cannot block both.
 */
#include "tests/support/InChild.h"

#include <sys/wait.h>
#include <unistd.h>

namespace nulva::test {

std::string inChild(const std::function<std::string()>& body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const std::string message = body();
        [[maybe_unused]] const auto written = ::write(pipeFds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buffer[256];
    for (ssize_t count; (count = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, std::size_t(count));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Death by a signal also counts, so a crash before any write still gives a non-empty result.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        message += " (the child did not exit cleanly)";
    return message;
}

} // namespace nulva::test
