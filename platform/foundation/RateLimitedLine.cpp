/*
 * Limits a repeated log line with two counters and a one-shot timer. The first call starts the
 * interval; log() counts lines sent and held, and endInterval() reports the held ones and resets.
 */
#include "platform/foundation/RateLimitedLine.h"

#include <cmath>
#include <utility>

#include "platform/foundation/StringFormat.h"

namespace platform {

RateLimitedLine::RateLimitedLine(Logger logger, LogLevel level, std::string message, std::size_t burst,
                                 double interval)
    : m_logger(std::move(logger))
    , m_level(level)
    , m_message(std::move(message))
    , m_burst(burst)
    , m_interval(interval)
{
}

RateLimitedLine::~RateLimitedLine()
{
    m_lifetime.end();
}

void RateLimitedLine::log()
{
    log(m_message);
}

void RateLimitedLine::log(const std::string& text)
{
    if (!m_timer.isActive())
        m_timer = RunLoop::main().postAfter(m_interval, m_lifetime.whileAlive([this] { endInterval(); }));
    // With a burst of 5, eight calls in an interval send five lines and hold three, told later as
    // "(3 more in 10 s)".
    if (m_logged < m_burst) {
        ++m_logged;
        m_logger.log(m_level, text);
        return;
    }
    ++m_held;
}

void RateLimitedLine::endInterval()
{
    // An empty token makes isActive() false, so after a quiet interval the next log() starts a new
    // one.
    m_timer = TimerToken();
    m_logged = 0;
    if (m_held == 0)
        return;
    m_logger.log(m_level, strprintf("%s (%zu more in %.0f s)", m_message.c_str(), m_held, std::round(m_interval)));
    m_held = 0;
    // A flood that goes on is told once per interval, not line by line again.
    m_logged = m_burst;
    m_timer = RunLoop::main().postAfter(m_interval, m_lifetime.whileAlive([this] { endInterval(); }));
}

} // namespace platform
