#include "platform/motion/ReplayMotionManager.h"

#include <charconv>
#include <cmath>
#include <vector>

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

ReplayMotionManager::ReplayMotionManager(std::filesystem::path file)
    : m_file(std::move(file))
{
}

ReplayMotionManager::~ReplayMotionManager() = default;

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
    if (m_finished || m_in.is_open())
        return; // played once
    m_in.open(m_file);
    if (!m_in) {
        fail("cannot be read");
        return;
    }
    std::string first;
    std::getline(m_in, first);
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    if (first != header) {
        fail("is not a head-motion recording");
        m_in.close();
        return;
    }
    m_startUptime = RunLoop::main().uptime();
    m_lastT = 0;
    scheduleNext();
}

void ReplayMotionManager::stopInput()
{
    // Stopping the source pauses nothing: the recording's clock runs on, like a wearer would.
    // Samples simply go nowhere while nobody listens.
}

void ReplayMotionManager::scheduleNext()
{
    std::string line;
    while (!m_pending) {
        if (!std::getline(m_in, line)) {
            if (!m_in.eof())
                log().error(strprintf("motion replay %s: read failed", m_file.string().c_str()));
            log().info(strprintf("motion replay finished: %llu rows played, %llu skipped", (unsigned long long)m_played,
                (unsigned long long)m_skipped));
            m_finished = true;
            return;
        }
        if (isSkippable(line) || line.rfind("t,", 0) == 0)
            continue;
        auto row = parseRow(line);
        if (!row || row->t < m_lastT) {
            ++m_skipped;
            if (!m_warned) {
                m_warned = true;
                log().notice(strprintf("motion replay %s: skipping bad rows", m_file.string().c_str()));
            }
            continue;
        }
        m_pending = row;
    }
    const double delay = m_startUptime + m_pending->t - RunLoop::main().uptime();
    m_timer = RunLoop::main().postAfter(delay, lifetime().whileAlive([this] {
        const Row row = *m_pending;
        m_pending.reset();
        m_lastT = row.t;
        ++m_played;
        deliverSample(row.pitch, row.roll, row.yaw);
        scheduleNext();
    }));
}

} // namespace platform
