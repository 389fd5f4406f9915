/*
 * Runs a helper program as a child process and checks how it answers SIGTERM: one printed line per
 * request, then a normal exit with status 0 instead of death by the signal. Helper starts the
 * program with its output on a pipe; the tests read lines, send signals and at the end collect the
 * exit status. Each test reads "ready" before the first signal, as an earlier one could arrive
 * before the handling is installed.
 */
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The helper program, started with its output on a pipe.
class Helper {
public:
    explicit Helper(int needed)
    {
        // Everything the child needs is made before fork: it only redirects and execs.
        std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen"};
        // An inherited value is left out, so the offscreen entry is the single one of that name.
        for (char** entry = environ; *entry; ++entry) {
            if (!std::string(*entry).starts_with("QT_QPA_PLATFORM="))
                environment.emplace_back(*entry);
        }
        // These pointers lead into the strings of environment, so they are taken only once that
        // vector has stopped growing.
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = NULVA_SIGTERM_HELPER;
        std::string count = std::to_string(needed);
        char* argv[] = {program.data(), count.data(), nullptr};

        int fds[2];
        if (::pipe(fds) != 0)
            return;
        // A failed exec ends the child with 127. The parent closes its copy of the write end, or
        // readLine would never see the end of the output.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execve(program.c_str(), argv, envp.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        m_out = fds[0];
    }
    ~Helper()
    {
        // After a failed pipe or fork m_pid is -1, which kill would take as every process it may
        // signal. A reaped pid may already belong to another process.
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }

    // The next output line, waiting at most a minute.
    std::string readLine()
    {
        std::string line;
        char c = 0;
        for (;;) {
            pollfd fd{m_out, POLLIN, 0};
            if (::poll(&fd, 1, 60000) <= 0)
                return line;
            // Reading byte by byte leaves the following lines in the pipe for the next call. If
            // the output ends early, the part read so far is returned.
            if (::read(m_out, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }
    void signal(int signo) { ::kill(m_pid, signo); }
    int wait()
    {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_reaped = true;
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_reaped = false;
};

TEST(TerminationSignalProgramTest, sigtermRunsTheShouldTerminateHookFromTheLoopAndExitsNormally)
{
    Helper helper(1);
    ASSERT_EQ(helper.readLine(), "ready");
    helper.signal(SIGTERM);
    EXPECT_EQ(helper.readLine(), "should-terminate 1");
    EXPECT_EQ(helper.readLine(), "exit 1");
    const int status = helper.wait();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminationSignalProgramTest, twoSignalsMakeTwoRequests)
{
    Helper helper(2);
    ASSERT_EQ(helper.readLine(), "ready");
    helper.signal(SIGTERM);
    EXPECT_EQ(helper.readLine(), "should-terminate 1");
    // Sent only after the first answer: pending SIGTERMs do not queue, so two at once could merge
    // and leave the helper at one request of two.
    helper.signal(SIGTERM);
    EXPECT_EQ(helper.readLine(), "should-terminate 2");
    EXPECT_EQ(helper.readLine(), "exit 2");
    const int status = helper.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
