#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum class LogLevel {
    debug,
    info,
    notice,
    error,
    fault,
};

const char* logLevelName(LogLevel level);

struct LogEntry {
    std::string subsystem;
    std::string category;
    LogLevel level = LogLevel::notice;
    std::string message;
};

// Where log lines go. The default sink writes to journald (and stderr when asked).
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogEntry& entry) = 0;
};

// Keeps every line, for tests. Installing it routes all logging to it for its lifetime.
class CapturingLogSink final : public LogSink {
public:
    CapturingLogSink();
    ~CapturingLogSink() override;
    void write(const LogEntry& entry) override;

    std::vector<LogEntry> entries() const;
    // Messages only, optionally of one category.
    std::vector<std::string> messages(const std::string& category = {}) const;
    bool contains(const std::string& message) const;
    std::size_t count(const std::string& message) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<LogEntry> m_entries;
    LogSink* m_previous = nullptr;
};

// One subsystem + category, like an os_log handle. Messages are already formatted
// (see StringFormat.h); callers keep private values out of public text themselves.
class Logger {
public:
    Logger(std::string subsystem, std::string category);

    void debug(const std::string& message) const;
    void info(const std::string& message) const;
    void notice(const std::string& message) const;
    void error(const std::string& message) const;
    void fault(const std::string& message) const;
    void log(LogLevel level, const std::string& message) const;

    const std::string& subsystem() const { return m_subsystem; }
    const std::string& category() const { return m_category; }

private:
    std::string m_subsystem;
    std::string m_category;
};

namespace log {
// Installs sink as the process sink; returns the previous one. Null restores the default.
LogSink* setSink(LogSink* sink);
// Also copy every line to stderr (the programs' "--log-stderr" or NULVA_LOG_STDERR=1).
void setStderrCopy(bool enabled);
// Makes logging's own statics now, so that they outlive an exit hook registered after this
// call: such a hook may still log.
void keepUntilExit();
} // namespace log

} // namespace platform
