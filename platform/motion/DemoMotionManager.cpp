/*
 * Plays a scripted wearer as a stream of motion samples. A repeating timer runs catchUp, which
 * works out from the uptime since construction which sample indexes are due, asks poseAt for each
 * and passes the result to the base class's deliverSample. Poses need no stored state;
 * m_nextSample alone records how far delivery has come.
 */
#include "platform/motion/DemoMotionManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr double uprightPitch = -4.0;
// After a long stall only the most recent second is sent: the wearer did not wait for us.
constexpr std::int64_t maxBurst = 25;

std::uint64_t mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Smooth noise in −1…1: hashed knots once a second, eased between.
double sway(std::int64_t k, std::uint64_t channel)
{
    const double t = double(k) * DemoMotionManager::sampleInterval;
    const std::int64_t knot = std::int64_t(std::floor(t));
    const double f = t - double(knot);
    auto at = [channel](std::int64_t n) {
        // Four hash inputs per knot keep channels 1 to 3 from sharing a value. The shift leaves 53
        // bits, which a double holds exactly, so the result runs from −1 to just below 1.
        return double(mix(std::uint64_t(n) * 4 + channel) >> 11) / double(1ull << 53) * 2.0 - 1.0;
    };
    const double ease = f * f * (3 - 2 * f);
    return at(knot) + (at(knot + 1) - at(knot)) * ease;
}

double ramp(double t, double from, double length, double a, double b)
{
    const double f = std::clamp((t - from) / length, 0.0, 1.0);
    return a + (b - a) * f;
}

} // namespace

DemoMotionManager::DemoMotionManager()
    : m_createdUptime(RunLoop::main().uptime())
{
}

DemoMotionManager::~DemoMotionManager() = default;

std::optional<DemoMotionManager::Pose> DemoMotionManager::poseAt(std::int64_t k)
{
    const double t = double(k) * sampleInterval;
    double drop = 0;
    double yaw = 0;
    double nod = 0;
    if (t >= warmUp) {
        const double c = std::fmod(t - warmUp, cycleLength);
        if (c < 60) {
            drop = 0;
        } else if (c < 120) {
            drop = ramp(c, 60, 30, 0, 8);
        } else if (c < 200) {
            drop = ramp(c, 120, 5, 8, 28);
        } else if (c < 263) {
            drop = ramp(c, 200, 3, 28, 0);
        } else if (c < 323) {
            // Both sines make whole turns in the 60 s (3 and 7), so yaw and nod start and end at
            // zero without a jump.
            const double phase = (c - 263) / 60.0 * 2 * std::numbers::pi;
            yaw = 30.0 * std::sin(phase * 3);
            nod = 3.0 * std::sin(phase * 7);
        } else {
            // These 20 s outlast disconnectAfter, so the base class reports a disconnect while the
            // input runs.
            return std::nullopt; // taken off
        }
    }
    Pose pose;
    // Looking up stays rare and small: the sway leans downward.
    pose.pitch = uprightPitch - drop + nod + 1.2 * sway(k, 1) - 0.4;
    pose.roll = 1.5 * sway(k, 2);
    pose.yaw = yaw + 4.0 * sway(k, 3);
    return pose;
}

void DemoMotionManager::startInput()
{
    const double interval = sampleInterval;
    m_timer = RunLoop::main().scheduleRepeating(interval, lifetime().whileAlive([this] { catchUp(); }));
}

void DemoMotionManager::stopInput()
{
    m_timer.cancel();
}

void DemoMotionManager::catchUp()
{
    const double now = RunLoop::main().uptime();
    const Date wall = RunLoop::main().now();
    const double elapsed = now - m_createdUptime;
    // The small addend keeps a quotient that rounding left just under a whole number from losing
    // its sample until the next tick.
    const std::int64_t due = std::int64_t(std::floor(elapsed / sampleInterval + 1e-9));
    // With due = 1000 this skips to 976 at the earliest, so 976 to 1000 go out; early on, due = 3
    // gives −21 and m_nextSample wins.
    m_nextSample = std::max(m_nextSample, due - maxBurst + 1);
    for (; m_nextSample <= due; ++m_nextSample) {
        if (auto pose = poseAt(m_nextSample)) {
            const double at = m_createdUptime + double(m_nextSample) * sampleInterval;
            deliverSample(pose->pitch, pose->roll, pose->yaw, at, wall - (now - at));
        }
    }
}

} // namespace platform
