#include "platform/appkit/DetachedProcess.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

std::string startDetached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return "no program";
    std::vector<std::string> copies = argv;
    std::vector<char*> pointers;
    for (std::string& argument : copies)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    pid_t pid = 0;
    const int status = ::posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ);
    if (status != 0)
        return std::strerror(status);
    std::thread([pid] {
        int ignored = 0;
        while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

} // namespace platform
