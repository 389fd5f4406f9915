/*
 * Reads the system's wall and boot clocks as seconds in a double, and keeps a settable pair of
 * times that advance moves together and jumpWall pulls apart.
 */
#include "platform/foundation/Clock.h"

#include <time.h>

namespace platform {

Date SystemClock::now() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return Date(double(ts.tv_sec) + double(ts.tv_nsec) / 1e9);
}

double SystemClock::uptime() const
{
    // CLOCK_BOOTTIME keeps counting through suspend, like the sensor's time stamps.
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

VirtualClock::VirtualClock(Date start, double uptime)
    : m_now(start)
    , m_uptime(uptime)
{
}

void VirtualClock::advance(double seconds)
{
    m_now += seconds;
    m_uptime += seconds;
}

void VirtualClock::jumpWall(double seconds)
{
    // Uptime stays put, so intervals measured with it don't see the jump.
    m_now += seconds;
}

} // namespace platform
