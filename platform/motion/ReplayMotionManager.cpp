#include "platform/motion/ReplayMotionManager.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/StringFormat.h"
#include "platform/foundation/Text.h"

namespace platform {

namespace {

constexpr const char* header = "# nulva-motion 1";

std::optional<double> parseNumber(std::string_view text)
{
    text = trimmed(text, " \t\r");
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool isSkippable(const std::string& line)
{
    for (char c : line) {
        if (c == '#')
            return true;
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    }
    return true;
}

} // namespace

// Lines of a regular file, a bounded chunk at a time.
class ReplayMotionManager::LineReader {
public:
    enum class Next {
        line,
        tooLong,
        // No whole line yet: read again on the next step.
        more,
        end,
        failed,
    };

    explicit LineReader(int fd)
        : m_fd(fd)
    {
    }
    ~LineReader() { ::close(m_fd); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // One step: at most one read of the file.
    Next next(std::string& line)
    {
        for (;;) {
            const std::size_t newline = m_buffer.find('\n');
            if (m_discarding) {
                // The rest of a line already counted as too long.
                if (newline == std::string::npos) {
                    m_buffer.clear();
                } else {
                    m_buffer.erase(0, newline + 1);
                    m_discarding = false;
                    continue;
                }
            } else if (newline != std::string::npos) {
                if (newline > maxLineBytes)
                    return tooLong(newline + 1);
                line.assign(m_buffer, 0, newline);
                m_buffer.erase(0, newline + 1);
                return Next::line;
            } else if (m_buffer.size() > maxLineBytes) {
                m_discarding = true;
                return tooLong(m_buffer.size());
            }
            break;
        }
        if (m_atEnd) {
            if (m_buffer.empty() || m_discarding)
                return Next::end;
            line = std::move(m_buffer);
            m_buffer.clear();
            return Next::line;
        }
        char chunk[4096];
        ssize_t count;
        do {
            count = ::read(m_fd, chunk, sizeof chunk);
        } while (count < 0 && errno == EINTR);
        if (count < 0)
            return Next::failed;
        if (count == 0)
            m_atEnd = true;
        m_buffer.append(chunk, std::size_t(count));
        return Next::more;
    }

private:
    Next tooLong(std::size_t consumed)
    {
        m_buffer.erase(0, consumed);
        return Next::tooLong;
    }

    int m_fd;
    std::string m_buffer;
    bool m_discarding = false;
    bool m_atEnd = false;
};

namespace {

// Reads of one turn of the loop: at most this many chunks of the file.
constexpr int stepsPerTurn = 64;

} // namespace

ReplayMotionManager::ReplayMotionManager(std::filesystem::path file)
    : m_file(std::move(file))
{
}

ReplayMotionManager::~ReplayMotionManager() = default;

std::variant<std::shared_ptr<ReplayMotionManager>, std::string> ReplayMotionManager::open(const std::filesystem::path& file)
{
    auto manager = std::make_shared<ReplayMotionManager>(file);
    if (auto why = manager->openFile())
        return strprintf("%s %s", quotedForLog(file.string()).c_str(), why->c_str());
    return manager;
}

std::optional<std::string> ReplayMotionManager::openFile()
{
    // Non-blocking: opening a pipe nobody writes would wait for a writer.
    const int fd = ::open(m_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return strprintf("cannot be read: %s", std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::string("is not a regular file");
    }
    m_reader = std::make_unique<LineReader>(fd);
    // A regular file: the header is at most a couple of chunks away.
    std::string first;
    LineReader::Next next;
    while ((next = m_reader->next(first)) == LineReader::Next::more) {
    }
    if (next == LineReader::Next::failed) {
        const std::string why = strprintf("cannot be read: %s", std::strerror(errno));
        m_reader.reset();
        return why;
    }
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    if (next != LineReader::Next::line || first != header) {
        m_reader.reset();
        return std::string("is not a head-motion recording");
    }
    return std::nullopt;
}

std::optional<ReplayMotionManager::Row> ReplayMotionManager::parseRow(const std::string& line)
{
    if (line.size() > maxLineLength)
        return std::nullopt;
    std::vector<std::string_view> fields;
    std::string_view rest(line);
    for (;;) {
        const auto comma = rest.find(',');
        fields.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (fields.size() != 4)
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        const auto number = parseNumber(fields[std::size_t(i)]);
        if (!number)
            return std::nullopt;
        values[i] = *number;
    }
    if (values[0] < 0)
        return std::nullopt;
    for (int i = 1; i < 4; ++i)
        if (values[i] < -180.0 || values[i] > 180.0)
            return std::nullopt;
    return Row{values[0], values[1], values[2], values[3]};
}

void ReplayMotionManager::fail(const std::string& why)
{
    const std::string text = strprintf("motion replay %s: %s", m_file.string().c_str(), why.c_str());
    log().error(text);
    deliverError(text);
    m_finished = true;
}

void ReplayMotionManager::startInput()
{
    if (m_finished || m_started)
        return; // played once
    m_started = true;
    if (!m_reader) {
        if (auto why = openFile()) {
            fail(*why);
            return;
        }
    }
    m_startUptime = RunLoop::main().uptime();
    m_lastT = 0;
    scheduleNext(false);
}

void ReplayMotionManager::stopInput()
{
    // Stopping the source pauses nothing: the recording's clock runs on, like a wearer would.
    // Samples simply go nowhere while nobody listens.
}

void ReplayMotionManager::skipBadRow()
{
    ++m_skipped;
    if (!m_warned) {
        m_warned = true;
        log().notice(strprintf("motion replay %s: skipping bad rows", quotedForLog(m_file.string()).c_str()));
    }
}

void ReplayMotionManager::wake()
{
    ++m_wakes;
    m_lastWake = RunLoop::main().uptime();
    scheduleNext(true);
}

void ReplayMotionManager::relaxedChanged()
{
    // Within a wake the pace is set after the rows; between wakes a stretched wait is cut short.
    if (m_playing || !m_pending || m_finished)
        return;
    pace(m_startUptime + m_pending->t, RunLoop::main().uptime());
}

void ReplayMotionManager::pace(double due, double now)
{
    const double interval = m_batchInterval > 0 ? readInterval(m_batchInterval) : 0;
    // The first row waits for its own time.
    if (interval > 0 && std::isfinite(m_lastWake) && due - now <= interval) {
        // Due by the next read: read at the interval, on the running timer when it has that pace.
        if (m_pace != interval || !m_timer.isActive()) {
            m_pace = interval;
            m_timer = RunLoop::main().scheduleRepeating(interval, lifetime().whileAlive([this] { wake(); }));
        }
        return;
    }
    // A gap: sleep until the row is due, but no sooner than a read after the last wake.
    m_pace = 0;
    const double at = std::max(due, m_lastWake + interval);
    m_timer = RunLoop::main().postAfter(at - now, lifetime().whileAlive([this] { wake(); }));
}

void ReplayMotionManager::scheduleNext(bool mayPlay)
{
    // The clocks once per turn: a row is received when it is due.
    const double now = RunLoop::main().uptime();
    const Date wall = RunLoop::main().now();
    std::string line;
    for (int step = 0;; ++step) {
        if (m_pending) {
            const double due = m_startUptime + m_pending->t;
            // Not while starting: the stream's handler is not set yet.
            if (mayPlay && due <= now) {
                // Due already: part of this batch.
                const Row row = *m_pending;
                m_pending.reset();
                m_lastT = row.t;
                ++m_played;
                m_playing = true;
                deliverSample(row.pitch, row.roll, row.yaw, due, wall - (now - due));
                m_playing = false;
                continue;
            }
            pace(due, now);
            return;
        }
        if (step >= stepsPerTurn) {
            // The rest on a later turn: a long run of lines to skip must not hold the loop.
            m_timer.cancel();
            m_pace = 0;
            RunLoop::main().post(lifetime().whileAlive([this, mayPlay] { scheduleNext(mayPlay); }));
            return;
        }
        switch (m_reader->next(line)) {
        case LineReader::Next::more:
            continue;
        case LineReader::Next::tooLong:
            skipBadRow();
            continue;
        case LineReader::Next::failed:
            log().error(strprintf("motion replay %s: read failed: %s", quotedForLog(m_file.string()).c_str(),
                                   std::strerror(errno)));
            [[fallthrough]];
        case LineReader::Next::end:
            log().info(strprintf("motion replay finished: %llu rows played, %llu skipped", (unsigned long long)m_played,
                (unsigned long long)m_skipped));
            m_finished = true;
            m_reader.reset();
            m_timer.cancel();
            return;
        case LineReader::Next::line:
            break;
        }
        if (isSkippable(line) || line.rfind("t,", 0) == 0)
            continue;
        auto row = parseRow(line);
        if (!row || row->t < m_lastT) {
            skipBadRow();
            continue;
        }
        m_pending = row;
    }
}

} // namespace platform
