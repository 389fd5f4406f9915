#pragma once

#include <cstddef>
#include <string>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

// A log line that others can make us repeat at will (a bus call, a link handed over): the
// first `burst` of an interval go out as they come; the rest are counted and told as one line
// at the end of the interval, "<message> (N more in 10 s)". Main thread only.
class RateLimitedLine {
public:
    RateLimitedLine(Logger logger, LogLevel level, std::string message, std::size_t burst = 5,
                    double interval = 10.0);
    ~RateLimitedLine();
    RateLimitedLine(const RateLimitedLine&) = delete;
    RateLimitedLine& operator=(const RateLimitedLine&) = delete;

    void log();
    // A line of the same kind with its own text; the summary names the kind by message.
    void log(const std::string& text);

private:
    void endInterval();

    Logger m_logger;
    LogLevel m_level;
    std::string m_message;
    std::size_t m_burst;
    double m_interval;
    std::size_t m_logged = 0;
    std::size_t m_held = 0;
    TimerToken m_timer;
    Lifetime m_lifetime;
};

} // namespace platform
