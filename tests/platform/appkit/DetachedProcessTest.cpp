/*
 * Runs platform::startDetached on real shells and checks who may wait for them, what they share
 * with this program and how failed starts are told. The shells write their own pid to a scratch
 * file, and the tests then look at that pid with waitid, without reaping it. What is expected
 * turns on the calling thread: called on the loop's thread, the child stays this program's until a
 * turn of the loop reaps it; called from a fresh thread, it is not this program's child at all. An
 * empty returned string means that the program was started.
 */
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/appkit/DetachedProcess.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

using nulva::test::TempFolder;
using nulva::test::waitUntil;

// The pid a started shell wrote, once it has written it whole.
pid_t writtenPid(const std::filesystem::path& file)
{
    const std::string text = nulva::test::readFile(file);
    // The newline is the last byte echo writes, so "4711\n" gives 4711, while "47" may be half a
    // pid and gives 0, which the callers take as "not yet".
    if (text.empty() || text.back() != '\n')
        return 0;
    return static_cast<pid_t>(std::stol(text));
}

// Ended means exited but not yet reaped. notOurs covers both a child already reaped and one that
// was never this process's to wait for.
enum class Child { running, ended, notOurs };

// Looks without reaping.
Child childState(pid_t pid)
{
    // Zeroed because waitid also returns 0 when WNOHANG finds nothing to report; si_pid then stays
    // 0 and the child counts as running.
    siginfo_t info{};
    // WNOWAIT leaves the child waitable, so repeated looks give the same answer and the loop can
    // still reap it. Errors other than ECHILD read as running, which keeps a poll going.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0)
        return errno == ECHILD ? Child::notOurs : Child::running;
    return info.si_pid == pid ? Child::ended : Child::running;
}

TEST(DetachedProcess, OnTheLoopAnEndedChildIsReapedByTheLoopNotByAThread)
{
    platform::VirtualRunLoop loop;
    TempFolder scratch;
    const auto file = scratch / "pid";
    // With sh -c the argument after the script becomes $0, so the path reaches the shell without
    // being quoted into the script.
    ASSERT_EQ(platform::startDetached({"sh", "-c", "echo $$ > \"$0\"", file.string()}), "");
    ASSERT_TRUE(waitUntil([&] { return writtenPid(file) != 0; }, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }));
    const pid_t pid = writtenPid(file);
    // Waits for either outcome, so a child reaped too early fails the next check at once instead
    // of running into the time limit. Both waits so far only sleep and give the loop no turn.
    ASSERT_TRUE(waitUntil([&] { return childState(pid) != Child::running; },
                          [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }));
    EXPECT_EQ(childState(pid), Child::ended) << "waits for the loop, a zombie meanwhile";
    EXPECT_TRUE(waitUntil(loop, [&] { return childState(pid) == Child::notOurs; }));
    EXPECT_EQ(loop.activeWatches(), 0u);
}

TEST(DetachedProcess, OffTheLoopTheChildIsLeftToInitAndFailuresAreSaid)
{
    platform::VirtualRunLoop loop;
    TempFolder scratch;
    const auto file = scratch / "pid";
    std::string started = "not run";
    // The join comes before started is read. The sleep keeps the shell alive for about a second
    // after it wrote its pid, so notOurs below cannot come from a child that ended and was reaped.
    std::thread([&] { started = platform::startDetached({"sh", "-c", "echo $$ > \"$0\"; sleep 1", file.string()}); }).join();
    EXPECT_EQ(started, "");
    ASSERT_TRUE(waitUntil([&] { return writtenPid(file) != 0; }, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }));
    EXPECT_EQ(childState(writtenPid(file)), Child::notOurs) << "still running, but not this program's to wait for";
    EXPECT_EQ(loop.activeWatches(), 0u);

    // The program is missing, and the caller still gets the system's text for it, the same off the
    // loop here and on it in the next check.
    std::thread([&] { started = platform::startDetached({"/nonexistent/nulva-program"}); }).join();
    EXPECT_EQ(started, "No such file or directory");
    EXPECT_EQ(platform::startDetached({"/nonexistent/nulva-program"}), "No such file or directory");
    EXPECT_EQ(platform::startDetached({}), "no program");
}

// What a started program shares, as it sees it: its session, and where its three standard
// streams lead. Started off the loop and on it, as a one-shot command may be either.
TEST(DetachedProcess, ADetachedProgramHasNoTerminalAndASessionOfItsOwn)
{
    platform::VirtualRunLoop loop;
    TempFolder scratch;
    // Each read before anything of the shell's own is redirected.
    const std::string script = "i=$(readlink /proc/$$/fd/0); o=$(readlink /proc/$$/fd/1); e=$(readlink /proc/$$/fd/2); "
                               "s=$(cut -d' ' -f6 /proc/$$/stat); "
                               "printf '%s\\n' $$ \"$s\" \"$i\" \"$o\" \"$e\" > \"$0.part\" && mv \"$0.part\" \"$0\"";
    struct Case {
        platform::Terminal terminal;
        bool onTheLoop;
    };
    for (const Case& c : {Case{platform::Terminal::detached, true}, Case{platform::Terminal::detached, false},
                          Case{platform::Terminal::shared, true}}) {
        SCOPED_TRACE(std::string(c.terminal == platform::Terminal::detached ? "detached" : "shared")
                     + (c.onTheLoop ? " on the loop" : " off it"));
        // The name joins the enum's number and 1 or 0 for the loop, so each case waits for a file
        // of its own and not for one left by the case before.
        const auto file = scratch / (std::to_string(int(c.terminal)) + std::to_string(c.onTheLoop));
        const std::vector<std::string> argv{"sh", "-c", script, file.string()};
        std::string started = "not run";
        if (c.onTheLoop)
            started = platform::startDetached(argv, c.terminal);
        else
            std::thread([&] { started = platform::startDetached(argv, c.terminal); }).join();
        ASSERT_EQ(started, "");
        // Existence is enough here: the script fills a .part file and renames it within the
        // folder, so the final name appears only with all five lines in it.
        ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(file); },
                              [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }));
        std::istringstream said(nulva::test::readFile(file));
        std::string pidLine;
        std::string sessionLine;
        std::string in;
        std::string out;
        std::string error;
        std::getline(said, pidLine);
        std::getline(said, sessionLine);
        std::getline(said, in);
        std::getline(said, out);
        std::getline(said, error);
        const pid_t pid = static_cast<pid_t>(std::stol(pidLine));
        // The script cuts the sixth space-separated field of the stat file. The program name comes
        // earlier in that line, and "(sh)" has no space that would shift the count.
        const pid_t session = static_cast<pid_t>(std::stol(sessionLine));
        if (c.terminal == platform::Terminal::detached) {
            // A session's id is the pid of the process that began it, so equal numbers mean that
            // the shell leads its own session.
            EXPECT_EQ(session, pid);
            EXPECT_EQ(in, "/dev/null");
            EXPECT_EQ(out, "/dev/null");
            EXPECT_EQ(error, "/dev/null");
        } else {
            EXPECT_EQ(session, ::getsid(0));
            // Both links lead to the same place when the shell inherited this program's standard
            // output.
            EXPECT_EQ(out, std::filesystem::read_symlink("/proc/self/fd/1").string());
        }
        if (c.onTheLoop) {
            EXPECT_TRUE(waitUntil(loop, [&] { return childState(pid) == Child::notOurs; })) << "reaped by the loop";
        }
    }
    EXPECT_EQ(loop.activeWatches(), 0u);
}

} // namespace
