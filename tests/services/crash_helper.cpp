// Bootstraps the library against a local backend in temporary XDG folders, then does what
// its first argument says: dies in one of many ways, flushes the crash queue of an earlier
// run, reports the bootstrap state, or quits with a telemetry send in flight.
//   services_crash_helper <mode> <backend base URL> [marker file]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/foundation/VirtualRunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/security/SecretStore.h"
#include "services/AppConfig.h"
#include "services/InstallID.h"
#include "services/InstallIdentity.h"
#include "services/LibraryPaths.h"
#include "services/Quorvale.h"
#include "services/Telemetry.h"

namespace {

using namespace ravozozerir;

#define CRASH_SITE __attribute__((noinline, no_sanitize("address", "undefined")))

CRASH_SITE void nullWrite()
{
    // Both volatile: the optimiser can neither see that the pointer is null nor drop the
    // store, so it faults in an optimised build too.
    volatile int* volatile pointer = nullptr;
    *pointer = 1;
}

CRASH_SITE int recurse(int depth, volatile char* previous)
{
    volatile char pad[4096];
    pad[0] = char(depth);
    pad[4095] = previous ? previous[0] : 0;
    if (depth > 100000000)
        return pad[0];
    return recurse(depth + 1, pad) + pad[4095];
}

CRASH_SITE void touchPastTruncatedMapping()
{
    const std::string path = (std::filesystem::temp_directory_path() / "nulva-bus-XXXXXX").string();
    std::string name = path;
    const int fd = ::mkstemp(name.data());
    if (fd < 0 || ::ftruncate(fd, 8192) != 0)
        std::exit(2);
    auto* bytes = static_cast<volatile char*>(::mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (bytes == MAP_FAILED)
        std::exit(2);
    ::unlink(name.c_str());
    if (::ftruncate(fd, 0) != 0)
        std::exit(2);
    bytes[5000] = 1;
}

void writeToDeadPipe()
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::exit(2);
    ::close(fds[0]);
    const ssize_t written = ::write(fds[1], "x", 1);
    std::exit(written < 0 ? 3 : 4);
}

// A store whose reads never end: a thread in it holds the identity lock for good, as a
// thread stuck on a hung Secret Service would.
class StuckStore final : public platform::SecretStore {
public:
    platform::SecretReadResult read(std::string_view, std::string_view) override
    {
        entered = true;
        for (;;)
            ::pause();
    }
    std::int32_t add(std::string_view, std::string_view, std::string_view) override { return 0; }
    std::int32_t remove(std::string_view, std::string_view) override { return 0; }
    std::atomic<bool> entered{false};
};

AppConfig configFor(const std::string& baseURL)
{
    return AppConfig("nulva", "studio.quorvale.NulvaTest", "Nulva", "1.4", "27", "support@example.invalid", baseURL,
                     std::nullopt, std::nullopt, DistributionChannel::direct);
}

bool waitForFile(const std::filesystem::path& path)
{
    for (int i = 0; i < 2000; ++i) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int status(const std::string& baseURL)
{
    std::printf("before installId=%s\n", Quorvale::installId().c_str());
    std::printf("before config=%s\n", Quorvale::config() ? "present" : "absent");
    std::printf("before reviewPrompt=%s\n", Quorvale::reviewPrompt() ? "present" : "absent");
    Quorvale::bootstrap(configFor(baseURL), Quorvale::BootstrapOptions{false, true, true});
    std::printf("after installId=%s\n", Quorvale::installId().c_str());
    std::printf("after config=%s\n", Quorvale::config() ? Quorvale::config()->slug.c_str() : "absent");
    std::printf("after reviewPrompt=%s\n", Quorvale::reviewPrompt() ? "present" : "absent");
    std::fflush(stdout);
    platform::WorkerPool::shared().waitUntilIdle(20);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <mode> <backend base URL> [marker]\n", argv[0]);
        return 64;
    }
    const std::string mode = argv[1];
    const std::string baseURL = argv[2];
    // The library expects a main loop, as in the application; nothing here needs it to turn.
    platform::VirtualRunLoop loop;

    if (mode == "status")
        return status(baseURL);

    Quorvale::bootstrap(configFor(baseURL));

    if (mode == "flush") {
        // The flush and the launch task run on the library's pool.
        platform::WorkerPool::shared().waitUntilIdle(20);
        const auto queue = LibraryPaths::kitFolder("studio.quorvale.NulvaTest") / "crashes";
        return std::filesystem::is_empty(queue) ? 0 : 3;
    }
    if (mode == "telemetry-quit") {
        // Quit while the backend still holds the event: exit must neither wait nor crash.
        Telemetry::shared().track("quit.test", {{"a", 1}});
        return argc > 3 && waitForFile(argv[3]) ? 0 : 5;
    }
    if (mode == "identity-busy") {
        // The report must not need an identity's lock: the handler uses what install prepared.
        static StuckStore store;
        static auto stuck = std::shared_ptr<platform::SecretStore>(&store, [](platform::SecretStore*) {});
        static InstallIdentity identity("studio.quorvale.NulvaTest", {stuck, stuck},
                                        std::make_shared<platform::InlineExecutor>());
        std::thread([] { identity.current(); }).detach();
        while (!store.entered)
            std::this_thread::yield();
        nullWrite();
    }
    if (mode == "second-install") {
        // A crash after a second bootstrap must still find a live reporter.
        Quorvale::bootstrap(configFor(baseURL));
        nullWrite();
    }

    if (mode == "null-write")
        nullWrite();
    else if (mode == "abort")
        std::abort();
    else if (mode == "trap")
        __builtin_trap();
    else if (mode == "fpe")
        std::raise(SIGFPE);
    else if (mode == "bus")
        touchPastTruncatedMapping();
    else if (mode == "pipe")
        writeToDeadPipe();
    else if (mode == "runtime-error")
        throw std::runtime_error("the model file is unreadable");
    else if (mode == "throw-int")
        throw 42;
    else if (mode == "terminate")
        std::terminate();
    else if (mode == "recursion")
        return recurse(0, nullptr);
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 64;
}
