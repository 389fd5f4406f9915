/*
 * Runs a helper program as a child process, lets it die in a chosen way and checks the crash
 * reports it leaves on disk; a second run must then upload them to a local server. Each test has
 * its own temporary folder, and the child's environment points there, so reports and output stay
 * apart from the user's own. The same helper also shows what startup makes available and that
 * quitting does not wait for a pending send. A crash run has to come before the flush run, because
 * only the files in the queue link the two.
 */
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "services/CrashPayload.h"
#include "tests/services/LocalHttpServer.h"
#include "tests/support/TempFolder.h"

// Declared by hand, because POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace {

using namespace ravozozerir;

// finished stays false if the child could not be started or ran out of time. Otherwise either
// exitCode or signal is filled in, and the other keeps its initial value.
struct ChildResult {
    bool finished = false;
    int exitCode = -1;
    int signal = 0;
    std::string output;
};

// Runs the helper program in temporary XDG folders with the sanitizers' own handlers for
// fatal signals switched off, waiting for it at most `seconds`.
class CrashHelper {
public:
    // Only a reference to the folder is kept, so it must outlive the helper. The folders are
    // created up front because the child's output file goes into one of them.
    explicit CrashHelper(const nulva::test::TempFolder& root)
        : m_root(root)
    {
        for (const char* folder : {"home", "data", "config", "run"})
            std::filesystem::create_directories(root / folder);
    }

    std::filesystem::path queue() const
    {
        return m_root / "data" / "studio.quorvale.NulvaTest" / "quorvale-kit" / "crashes";
    }
    // Staged reports lie one level above the queue, in the folder that contains it.
    std::filesystem::path staging() const { return queue().parent_path(); }

    ChildResult run(const std::vector<std::string>& arguments, double seconds = 60) const
    {
        // A map keeps one entry per name, so the settings below replace inherited ones instead of
        // adding duplicates.
        std::map<std::string, std::string> env;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const auto equals = text.find('=');
            if (equals != std::string::npos)
                env[text.substr(0, equals)] = text.substr(equals + 1);
        }
        // Without this address the child does not inherit a link to the user's session bus.
        env.erase("DBUS_SESSION_BUS_ADDRESS");
        env["HOME"] = (m_root / "home").string();
        env["XDG_DATA_HOME"] = (m_root / "data").string();
        env["XDG_CONFIG_HOME"] = (m_root / "config").string();
        env["XDG_RUNTIME_DIR"] = (m_root / "run").string();
        env["TMPDIR"] = (m_root / "run").string();
        env["ASAN_OPTIONS"] =
            "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigill=0:handle_sigfpe=0:detect_leaks=0";
        env["UBSAN_OPTIONS"] = "print_stacktrace=0";
        std::vector<std::string> envText;
        for (const auto& [name, value] : env)
            envText.push_back(name + "=" + value);

        std::vector<std::string> argvText{NULVA_CRASH_HELPER};
        argvText.insert(argvText.end(), arguments.begin(), arguments.end());
        // The pointers refer to the strings in argvText, so they are taken only after the last
        // insertion; a growing vector would move the strings. envText follows the same rule.
        std::vector<char*> argv;
        for (auto& a : argvText)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        // Standard output goes to a file rather than a pipe, so a child that prints a lot cannot
        // block on a full pipe while nobody reads.
        const std::filesystem::path output = m_root / "run" / "output.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ChildResult result;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start the helper: " << std::strerror(spawned);
            return result;
        }

        // waitpid has no time limit, so it runs on its own thread while this one waits with a
        // timeout. A wait interrupted by a signal is repeated.
        auto waited = std::async(std::launch::async, [pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return status;
        });
        if (waited.wait_for(std::chrono::duration<double>(seconds)) != std::future_status::ready) {
            ::kill(pid, SIGKILL);
            // The kill lets waitpid return, so this wait ends and the child is reaped. The result
            // keeps finished at false, which callers report as a hang.
            waited.wait();
            return result;
        }
        const int status = waited.get();
        result.finished = true;
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
        result.output = nulva::test::readFile(output);
        return result;
    }

private:
    const nulva::test::TempFolder& m_root;
};

struct DeathCase {
    const char* mode;
    int signal;
    const char* exception; // the first report's "exception", or null when there is only the signal report
};

// GoogleTest finds this by argument type and prints the mode instead of the raw bytes of the
// struct.
void PrintTo(const DeathCase& c, std::ostream* out)
{
    *out << c.mode;
}

class CrashDeathTest : public ::testing::TestWithParam<DeathCase> {};

TEST_P(CrashDeathTest, reportsTheCrashAndTheNextRunUploadsIt)
{
    const DeathCase& c = GetParam();
    nulva::test::TempFolder root;
    LocalHttpServer server;
    server.script("POST", "/api/crashes", {{201, {}, "{}"}});
    CrashHelper helper(root);

    const ChildResult crashed = helper.run({c.mode, server.baseURL()});
    ASSERT_TRUE(crashed.finished) << "the crashing run hung";
    EXPECT_EQ(crashed.signal, c.signal) << "exit code " << crashed.exitCode;

    // The bytes are kept as read, for comparison with what the second run posts.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(helper.queue()))
        files[entry.path().filename().string()] = nulva::test::readFile(entry.path());
    for (const auto& entry : std::filesystem::directory_iterator(helper.staging()))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".json")) << "a staged report was left behind";

    std::vector<CrashPayload> reports;
    for (const auto& [name, bytes] : files) {
        const auto report = CrashPayload::decode(bytes);
        ASSERT_TRUE(report) << name << ": " << bytes;
        EXPECT_TRUE(name.starts_with(std::to_string(report->occurredAt) + "-")) << name;
        reports.push_back(*report);
    }
    // A directory listing has no fixed order, so the reports are sorted by kind: the exception
    // comes first and the signal last. The front and back lookups below depend on that.
    std::sort(reports.begin(), reports.end(),
              [](const CrashPayload& a, const CrashPayload& b) { return a.kind < b.kind; });
    // An uncaught exception leaves two reports, one for the exception and one for the SIGABRT that
    // follows; the other deaths leave just the signal report.
    ASSERT_EQ(reports.size(), c.exception ? 2u : 1u);

    const CrashPayload& signal = reports.back();
    EXPECT_EQ(signal.kind, CrashPayload::Kind::signal);
    EXPECT_EQ(signal.signal, c.signal);
    EXPECT_FALSE(signal.exception);
    EXPECT_FALSE(signal.binaryImages) << "runtime facts are not gathered in a signal handler";
    EXPECT_FALSE(signal.frames.empty());
    EXPECT_LE(signal.frames.size(), 64u);
    ASSERT_TRUE(signal.returnAddresses);
    EXPECT_LE(signal.returnAddresses->size(), 128u);
    EXPECT_TRUE(signal.appUptimeMs);
    EXPECT_EQ(signal.slug, "nulva");
    EXPECT_EQ(signal.version, "1.4");
    EXPECT_EQ(signal.build, "27");
    EXPECT_FALSE(signal.installId.empty());
    EXPECT_FALSE(signal.osVersion.empty());
    // An absent identifier becomes an empty string here and fails the length check.
    EXPECT_EQ(signal.buildUuid.value_or("").size(), 40u);

    if (c.exception) {
        const CrashPayload& exception = reports.front();
        EXPECT_EQ(exception.kind, CrashPayload::Kind::exception);
        EXPECT_EQ(exception.exception, c.exception);
        EXPECT_FALSE(exception.signal);
        ASSERT_TRUE(exception.binaryImages);
        EXPECT_EQ(exception.binaryImages->front().name, "services_crash_helper");
        EXPECT_EQ(exception.thermalState, "unknown");
        EXPECT_TRUE(exception.returnAddresses);
        EXPECT_EQ(exception.installId, signal.installId);
        // One frame inside the helper is enough. Offsets are not compared, because they change
        // with each build.
        bool throwSite = false;
        for (const auto& frame : exception.frames)
            throwSite = throwSite || frame.find("services_crash_helper+0x") != std::string::npos;
        EXPECT_TRUE(throwSite) << "the frames are the throw site's";
    }

    // The next launch posts every report byte for byte and drops it on 201.
    const ChildResult next = helper.run({"flush", server.baseURL()});
    ASSERT_TRUE(next.finished);
    EXPECT_EQ(next.exitCode, 0);
    // Upload order is left open, but the number of copies counts: a report posted twice would make
    // the sets differ.
    std::multiset<std::string> posted;
    for (const auto& request : server.requests("/api/crashes"))
        posted.insert(request.body);
    std::multiset<std::string> expected;
    for (const auto& [name, bytes] : files)
        expected.insert(bytes);
    EXPECT_EQ(posted, expected);
    EXPECT_TRUE(std::filesystem::is_empty(helper.queue()));
}

// "throw-int" throws something without a message, so nothing follows the type name and colon.
// "terminate" ends in SIGABRT without an exception and so leaves only the signal report.
INSTANTIATE_TEST_SUITE_P(Deaths, CrashDeathTest,
    ::testing::Values(DeathCase{"null-write", SIGSEGV, nullptr},
                      DeathCase{"abort", SIGABRT, nullptr},
                      DeathCase{"trap", SIGILL, nullptr},
                      DeathCase{"fpe", SIGFPE, nullptr},
                      DeathCase{"bus", SIGBUS, nullptr},
                      DeathCase{"pipe", SIGPIPE, nullptr},
                      DeathCase{"runtime-error", SIGABRT, "std::runtime_error: the model file is unreadable"},
                      DeathCase{"throw-int", SIGABRT, "int: "},
                      DeathCase{"terminate", SIGABRT, nullptr},
                      DeathCase{"recursion", SIGSEGV, nullptr},
                      DeathCase{"identity-busy", SIGSEGV, nullptr},
                      DeathCase{"second-install", SIGSEGV, nullptr}),
    [](const ::testing::TestParamInfo<DeathCase>& info) {
        // Test names may hold only letters, digits and underscores, so "null-write" becomes
        // null_write.
        std::string name = info.param.mode;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(BootstrapProcessTest, accessorsAnswerAbsentBeforeAndTheStateAfter)
{
    nulva::test::TempFolder root;
    LocalHttpServer server;
    CrashHelper helper(root);
    const ChildResult result = helper.run({"status", server.baseURL()});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.output.find("before installId=(uninitialised)\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("before config=absent\n"), std::string::npos);
    EXPECT_NE(result.output.find("before reviewPrompt=absent\n"), std::string::npos);
    EXPECT_NE(result.output.find("after config=nulva\n"), std::string::npos);
    EXPECT_NE(result.output.find("after reviewPrompt=present\n"), std::string::npos);
    const auto at = result.output.find("after installId=");
    ASSERT_NE(at, std::string::npos);
    // The label is 16 characters long. Taking 37 proves that a 36-character id and at least one
    // character after it are present, as substr would return fewer at the end of the output.
    EXPECT_EQ(result.output.substr(at + 16, 37).size(), 37u);
    EXPECT_NE(result.output.substr(at + 16, 36).find('-'), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(helper.queue())) << "no crash reporter was asked for";
}

// Quitting while a telemetry send is still held by the backend neither waits for it nor crashes.
TEST(BootstrapProcessTest, quittingAbandonsSendsInFlight)
{
    nulva::test::TempFolder root;
    // Outlives the server: its thread may still write the marker while the server stops.
    const std::filesystem::path marker = root / "run" / "telemetry-arrived";
    LocalHttpServer server;
    CrashHelper helper(root);
    // The server takes the request but holds back its answer, so the send is still open when the
    // helper quits.
    ScriptedResponse held;
    held.hold = true;
    server.script("POST", "/api/telemetry", {held});
    // The marker file tells a separate process that the request has arrived; its path is passed to
    // the helper as the last argument.
    server.onRequest([&](const RecordedRequest& request) {
        if (request.path == "/api/telemetry")
            std::ofstream(marker) << "x";
    });
    // The limit of 20 s turns an exit that waits for the held answer into a failed check instead
    // of a stuck test.
    const ChildResult result = helper.run({"telemetry-quit", server.baseURL(), marker.string()}, 20);
    ASSERT_TRUE(result.finished) << "exit waited for the network";
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.signal, 0);
    EXPECT_FALSE(server.requests("/api/telemetry").empty());
    // Lets the held answer go before the server is destroyed at the end of the test.
    server.release();
}

} // namespace
