/*
 * Routes log lines from Logger objects to one process-wide sink. Logger::log builds a LogEntry and
 * passes it to dispatch, which takes the sink mutex and writes to the installed sink, or to the
 * journald sink while none is installed. The mutex, sink pointer, default sink and stderr flag are
 * function-local statics. CapturingLogSink installs itself when built and puts the previous sink
 * back when destroyed, so nested captures must end in reverse order.
 */
#include "platform/foundation/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <systemd/sd-journal.h>

namespace platform {

namespace {

// Syslog priorities, where a lower number is more severe. A value outside the enum gets 5, the
// same as notice, which matches the fallback of logLevelName.
int journalPriority(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return 7;
    case LogLevel::info:
        return 6;
    case LogLevel::notice:
        return 5;
    case LogLevel::error:
        return 3;
    case LogLevel::fault:
        return 2;
    }
    return 5;
}

// Only the exact text "1" turns the copy on; "true", "01" or an unset variable leaves it off.
bool stderrFromEnvironment()
{
    const char* value = std::getenv("NULVA_LOG_STDERR");
    return value && std::strcmp(value, "1") == 0;
}

// The environment is read once, on the first call. After that only setStderrCopy changes the flag.
std::atomic<bool>& stderrCopy()
{
    static std::atomic<bool> enabled{stderrFromEnvironment()};
    return enabled;
}

class DefaultLogSink final : public LogSink {
public:
    void write(const LogEntry& entry) override
    {
        // Each field is a printf-style format followed by its argument, and nullptr ends the list.
        // The message goes in as an argument, so a percent sign inside it is printed as it stands.
        sd_journal_send("MESSAGE=%s", entry.message.c_str(),
                        "PRIORITY=%i", journalPriority(entry.level),
                        "SYSLOG_IDENTIFIER=nulva",
                        "NULVA_SUBSYSTEM=%s", entry.subsystem.c_str(),
                        "NULVA_CATEGORY=%s", entry.category.c_str(),
                        nullptr);
        // Relaxed order is enough because no other data is published through this flag.
        if (stderrCopy().load(std::memory_order_relaxed)) {
            std::fprintf(stderr, "[%s:%s] %s: %s\n", entry.subsystem.c_str(), entry.category.c_str(),
                         logLevelName(entry.level), entry.message.c_str());
        }
    }
};

// Recursive so that a sink may itself log; held while writing so that a sink
// being uninstalled is never written to afterwards.
std::recursive_mutex& sinkMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

LogSink*& installedSink()
{
    static LogSink* sink = nullptr;
    return sink;
}

LogSink& defaultSink()
{
    static DefaultLogSink sink;
    return sink;
}

void dispatch(const LogEntry& entry)
{
    std::lock_guard lock(sinkMutex());
    LogSink* sink = installedSink();
    (sink ? *sink : defaultSink()).write(entry);
}

} // namespace

const char* logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return "debug";
    case LogLevel::info:
        return "info";
    case LogLevel::notice:
        return "notice";
    case LogLevel::error:
        return "error";
    case LogLevel::fault:
        return "fault";
    }
    return "notice";
}

namespace log {

// The pointer is stored without ownership, so the caller keeps the sink alive until another
// replaces it. Taking the mutex also waits for a write that is running on another thread.
LogSink* setSink(LogSink* sink)
{
    std::lock_guard lock(sinkMutex());
    LogSink* previous = installedSink();
    installedSink() = sink;
    return previous;
}

void setStderrCopy(bool enabled)
{
    stderrCopy().store(enabled, std::memory_order_relaxed);
}

void keepUntilExit()
{
    // Local statics are destroyed in reverse order with exit hooks, so whatever is built here is
    // still there when a later-registered hook runs.
    sinkMutex();
    installedSink();
    defaultSink();
    stderrCopy();
}

} // namespace log

CapturingLogSink::CapturingLogSink()
{
    m_previous = log::setSink(this);
}

CapturingLogSink::~CapturingLogSink()
{
    log::setSink(m_previous);
}

void CapturingLogSink::write(const LogEntry& entry)
{
    // Separate from the sink mutex: dispatch holds that one here, while the readers below take
    // only m_mutex.
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
}

std::vector<LogEntry> CapturingLogSink::entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::vector<std::string> CapturingLogSink::messages(const std::string& category) const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> result;
    for (const auto& entry : m_entries) {
        if (category.empty() || entry.category == category)
            result.push_back(entry.message);
    }
    return result;
}

bool CapturingLogSink::contains(const std::string& message) const
{
    return count(message) > 0;
}

// Compares whole messages: after logging "disk full", a count of "disk" is 0.
std::size_t CapturingLogSink::count(const std::string& message) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                                  [&](const LogEntry& entry) { return entry.message == message; }));
}

void CapturingLogSink::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

Logger::Logger(std::string subsystem, std::string category)
    : m_subsystem(std::move(subsystem))
    , m_category(std::move(category))
{
}

void Logger::debug(const std::string& message) const
{
    log(LogLevel::debug, message);
}

void Logger::info(const std::string& message) const
{
    log(LogLevel::info, message);
}

void Logger::notice(const std::string& message) const
{
    log(LogLevel::notice, message);
}

void Logger::error(const std::string& message) const
{
    log(LogLevel::error, message);
}

void Logger::fault(const std::string& message) const
{
    log(LogLevel::fault, message);
}

void Logger::log(LogLevel level, const std::string& message) const
{
    dispatch(LogEntry{m_subsystem, m_category, level, message});
}

} // namespace platform
