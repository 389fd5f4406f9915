/*
 * Installs process-wide crash handlers and turns a crash into a JSON report in the uploader's
 * queue. install builds a reporter, prepares the data the handlers need, publishes it through
 * g_current and only then hooks the terminate handler and the signals. A signal goes through
 * onSignal to writeSignalReport, which works from static buffers and descriptors opened earlier;
 * an uncaught exception goes through onTerminate to writeExceptionReport, which may allocate. Both
 * paths let the process die afterwards. Reporters are never freed, as handlers and the queue flush
 * use them without a lock.
 */
#include "services/CrashReporter.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

#include <execinfo.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include "platform/crash/LoadedImages.h"
#include "platform/crash/SignalSafe.h"
#include "platform/crash/SystemFacts.h"
#include "platform/foundation/AlternateSignalStack.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/WorkerPool.h"
#include "services/CrashFacts.h"
#include "services/InstallID.h"
#include "services/SignalCrashWriter.h"
#include "services/UnicodeText.h"

namespace ravozozerir {

const int CrashReporter::capturedSignals[6] = {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS, SIGPIPE};

namespace {

constexpr std::size_t signalAddressLimit = 128;
constexpr std::size_t exceptionAddressLimit = 1024;
constexpr std::size_t reportBytes = 64 * 1024;

std::atomic<const CrashReporter*> g_current{nullptr};
std::atomic<bool> g_flushStarted{false};

// Used by one signal handler at a time (see g_handling).
std::atomic<int> g_handling{0};
// Says that the handler holding g_handling has finished, not that a report exists: it is set even
// when there was no reporter or the write failed.
std::atomic<bool> g_written{false};
// Static because the handler cannot allocate, and 64 KiB would weigh heavily on an alternate
// signal stack.
char g_report[reportBytes];
void* g_frames[signalAddressLimit];
std::uint64_t g_addresses[signalAddressLimit];

const platform::SystemClock& systemClock()
{
    static const platform::SystemClock* clock = new platform::SystemClock;
    return *clock;
}

std::int64_t millisecondsSince1970()
{
    return std::int64_t(systemClock().now().timeIntervalSince1970() * 1000.0);
}

// An open directory lets the handler create and rename files by bare name, with no path to build.
// Returns -1 on failure, which writeSignalReport checks for.
int openDirectory(const std::filesystem::path& path)
{
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Ends the process by the signal itself, so its parent sees the true cause. The default action
// must be restored first, or raising the signal would enter onSignal again. The exit is a fallback
// in the shell's convention: signal 11 gives 139.
[[noreturn]] void resetAndRaise(int signal)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    // Blocked while the handler runs: the signal lands as soon as we return or unblock.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::_exit(128 + signal);
}

// Turns a mangled name such as St13runtime_error into std::runtime_error and falls back to the raw
// name. The demangler allocates its result with malloc, hence the free, which accepts null.
std::string demangled(const char* name)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string text = (status == 0 && readable) ? readable : name;
    std::free(readable);
    return text;
}

} // namespace

CrashReporter::CrashReporter(const AppConfig& config, CrashUploader uploader)
    : m_config(config)
    , m_uploader(std::move(uploader))
{
}

const CrashReporter* CrashReporter::current()
{
    return g_current.load();
}

void CrashReporter::install(const AppConfig& config)
{
    install(config, CrashUploader(config));
}

void CrashReporter::install(const AppConfig& config, CrashUploader uploader)
{
    auto* reporter = new CrashReporter(config, std::move(uploader));
    CrashFacts::prepare();
    // Made here: the signal handler reads the clock and must not allocate.
    systemClock();
    reporter->prepareForSignals();
    // Published only once complete; the one it replaces stays reachable and alive.
    reporter->m_previous = g_current.load();
    g_current.store(reporter);

    std::set_terminate(onTerminate);

    platform::ensureAlternateSignalStack();
    struct sigaction action {};
    // SA_SIGINFO selects the three-argument handler form set here, and SA_ONSTACK moves it to the
    // alternate stack, since after a stack overflow the normal one has no room left.
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // A second fatal signal while the report is written ends the process at once.
    for (const int signal : capturedSignals)
        sigaddset(&action.sa_mask, signal);
    for (const int signal : capturedSignals)
        ::sigaction(signal, &action, nullptr);

    // The exchange returns the old value, so only the first install in a process starts a flush.
    // The task can hold the bare pointer because the reporter is never deleted.
    if (!g_flushStarted.exchange(true))
        platform::WorkerPool::shared().execute([reporter] { reporter->m_uploader.flush(); });
}

void CrashReporter::refreshInstallId() const
{
    const InstallIdText* previous = m_installId.load();
    std::string text = sanitizedUtf8(InstallID::current(m_config.bundleId));
    if (previous && previous->text == text)
        return;
    // The new text is complete before the pointer changes, so a handler loads either the old
    // record or the new one. The old record stays allocated and linked, as a handler may have
    // loaded it just before.
    m_installId.store(new InstallIdText{std::move(text), previous});
}

void CrashReporter::prepareForSignals()
{
    m_osVersion = sanitizedUtf8(platform::SystemFacts::osVersion());
    refreshInstallId();
    // A snapshot of the images loaded at this moment, taken now because listing them inside a
    // signal handler could allocate or lock.
    m_modules = std::make_unique<platform::ModuleTable>(platform::loadedImages());
    m_stagingFd = openDirectory(m_uploader.stagingDir());
    m_queueFd = openDirectory(m_uploader.queueDir());
    // The first backtrace loads the unwinder; do it now, not inside a handler.
    void* warmUp[4];
    ::backtrace(warmUp, 4);
}

void CrashReporter::onSignal(int signal, siginfo_t*, void*)
{
    int expected = 0;
    // The first handler to get here takes the one set of static buffers. The flag is never
    // cleared, because each path through this function ends the process.
    if (g_handling.compare_exchange_strong(expected, 1)) {
        if (const CrashReporter* reporter = g_current.load())
            reporter->writeSignalReport(signal);
        g_written = true;
    } else {
        // Another thread is writing its report: give it a bounded moment to finish.
        for (int i = 0; i < 2000 && !g_written.load(); ++i)
            ::sched_yield();
    }
    // Whichever thread gets here first ends the process for all of them, which is why the other
    // branch waits before falling through.
    resetAndRaise(signal);
}

// Runs inside a signal handler, so it must not allocate, lock or throw. Failures return silently
// and leave the signal to take its course.
void CrashReporter::writeSignalReport(int signal) const
{
    if (m_stagingFd < 0 || m_queueFd < 0)
        return;

    const int depth = ::backtrace(g_frames, int(signalAddressLimit));
    std::size_t count = 0;
    // Closes the gaps left by null frames, so count may be smaller than depth.
    for (int i = 0; i < depth; ++i) {
        if (g_frames[i])
            g_addresses[count++] = reinterpret_cast<std::uintptr_t>(g_frames[i]);
    }

    // The fields below borrow pointers into this record and into the reporter. They stay valid
    // because neither is freed or changed once published.
    const CrashFacts::Stored& facts = CrashFacts::stored();
    SignalReportFields fields;
    fields.slug = m_config.slug;
    fields.version = m_config.version;
    fields.build = m_config.build;
    fields.osVersion = m_osVersion;
    fields.installId = m_installId.load()->text;
    fields.signal = signal;
    fields.occurredAt = millisecondsSince1970();
    fields.addresses = g_addresses;
    fields.addressCount = count;
    fields.modules = m_modules.get();
    fields.buildUuid = facts.buildUuid ? facts.buildUuid->c_str() : nullptr;
    fields.deviceModel = facts.deviceModel ? facts.deviceModel->c_str() : nullptr;
    fields.osBuild = facts.osBuild ? facts.osBuild->c_str() : nullptr;
    fields.appUptimeMs = CrashFacts::uptimeMilliseconds(facts.uptimeOrigin, systemClock().uptime());

    const std::size_t size = ravozozerir::writeSignalReport(g_report, sizeof g_report, fields);
    if (size == 0)
        return;

    // "<occurredAt>-<UUID>.json", staged beside the queue and renamed into it.
    char name[96];
    // The value at is the index of the next free character. With a 13-digit time the dash sits at
    // 13 and the UUID fills 14 to 49. Copying 6 bytes of ".json" brings its terminating zero
    // along, which ends at 55.
    std::size_t at = platform::SignalSafe::formatSigned(name, 24, fields.occurredAt);
    name[at++] = '-';
    char uuid[37];
    platform::SignalSafe::randomUUID(uuid, true);
    std::memcpy(name + at, uuid, 36);
    at += 36;
    std::memcpy(name + at, ".json", 6);
    char staged[100];
    staged[0] = '.';
    std::memcpy(staged + 1, name, at + 6);

    // O_EXCL refuses to reuse an existing file, and mode 0600 keeps the report readable by its
    // owner alone.
    const int fd = ::openat(m_stagingFd, staged, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    bool written = platform::SignalSafe::writeAll(fd, g_report, size);
    // The data is forced to disk before the rename, so a power loss cannot leave a queue entry
    // whose content never arrived.
    written = written && ::fsync(fd) == 0;
    // The close stands on the left so that it runs even after a failed write.
    written = ::close(fd) == 0 && written;
    // The rename makes the finished report appear in the queue in one step, so a reader there
    // never meets half a file. On any failure the staged file is removed.
    if (!written || ::renameat(m_stagingFd, staged, m_queueFd, name) != 0)
        ::unlinkat(m_stagingFd, staged, 0);
}

void CrashReporter::onTerminate()
{
    // Lets one thread through, once. If building the report ends in terminate again, the second
    // entry skips straight to the abort.
    static std::atomic<bool> entered{false};
    if (!entered.exchange(true) && std::current_exception()) {
        if (const CrashReporter* reporter = g_current.load()) {
            try {
                reporter->writeExceptionReport();
            } catch (...) {
                // The process is ending; a report that cannot be built is dropped.
            }
        }
    }
    // A bare std::terminate() lands here directly; its SIGABRT gives the only report.
    std::abort();
}

void CrashReporter::writeExceptionReport() const
{
    // No unwinding has happened yet: this stack is the throw site's.
    std::vector<void*> frames(exceptionAddressLimit);
    const int depth = ::backtrace(frames.data(), int(frames.size()));

    CrashPayload payload;
    payload.slug = m_config.slug;
    payload.version = m_config.version;
    payload.build = m_config.build;
    payload.osVersion = m_osVersion;
    payload.installId = m_installId.load()->text;
    payload.kind = CrashPayload::Kind::exception;

    std::string reason;
    // Rethrowing is the way to reach what() from an exception pointer. Exceptions not derived from
    // std::exception leave the reason empty, so throwing the int 7 is reported as "int: ".
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
    }
    // The inner handler has ended, so this is again the type of the exception that caused the
    // termination.
    const std::type_info* type = abi::__cxa_current_exception_type();
    payload.exception = sanitizedUtf8((type ? demangled(type->name()) : std::string("unknown")) + ": " + reason);

    std::vector<std::uint64_t> addresses;
    for (int i = 0; i < depth; ++i) {
        if (frames[std::size_t(i)])
            addresses.push_back(reinterpret_cast<std::uintptr_t>(frames[std::size_t(i)]));
    }
    // Up to 1024 raw addresses are kept, but only the first 64 are formatted as text. This has to
    // happen before the addresses are moved into the payload below.
    for (std::size_t i = 0; i < addresses.size() && i < CrashPayload::maxFrames; ++i) {
        char line[256];
        const std::size_t size = m_modules->formatFrame(line, sizeof line, int(i), addresses[i]);
        payload.frames.emplace_back(line, size);
    }
    payload.occurredAt = millisecondsSince1970();
    CrashFacts::applyCached(payload);
    CrashFacts::applyRuntime(payload);
    payload.returnAddresses = std::move(addresses);
    m_uploader.write(payload);
}

} // namespace ravozozerir
