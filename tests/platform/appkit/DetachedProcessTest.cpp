#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>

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
    if (text.empty() || text.back() != '\n')
        return 0;
    return static_cast<pid_t>(std::stol(text));
}

enum class Child { running, ended, notOurs };

// Looks without reaping.
Child childState(pid_t pid)
{
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0)
        return errno == ECHILD ? Child::notOurs : Child::running;
    return info.si_pid == pid ? Child::ended : Child::running;
}

TEST(DetachedProcess, OnTheLoopAnEndedChildIsReapedByTheLoopNotByAThread)
{
    platform::VirtualRunLoop loop;
    TempFolder scratch;
    const auto file = scratch / "pid";
    ASSERT_EQ(platform::startDetached({"sh", "-c", "echo $$ > \"$0\"", file.string()}), "");
    ASSERT_TRUE(waitUntil([&] { return writtenPid(file) != 0; }, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }));
    const pid_t pid = writtenPid(file);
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
    std::thread([&] { started = platform::startDetached({"sh", "-c", "echo $$ > \"$0\"; sleep 1", file.string()}); }).join();
    EXPECT_EQ(started, "");
    ASSERT_TRUE(waitUntil([&] { return writtenPid(file) != 0; }, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }));
    EXPECT_EQ(childState(writtenPid(file)), Child::notOurs) << "still running, but not this program's to wait for";
    EXPECT_EQ(loop.activeWatches(), 0u);

    std::thread([&] { started = platform::startDetached({"/nonexistent/nulva-program"}); }).join();
    EXPECT_EQ(started, "No such file or directory");
    EXPECT_EQ(platform::startDetached({"/nonexistent/nulva-program"}), "No such file or directory");
    EXPECT_EQ(platform::startDetached({}), "no program");
}

} // namespace
