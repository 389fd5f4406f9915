#pragma once

#include <chrono>
#include <functional>

namespace platform {
class VirtualRunLoop;
}

namespace nulva::test {

// How long a real component (a server, a bus, a display, a thread) may take to answer before
// a test gives up on it. A bound for failures, never a measurement.
inline constexpr std::chrono::milliseconds answerLimit{20000};

// Runs turn() until done() holds or limit has passed; returns done(). turn() lets the waited-for
// work happen: it drains a run loop, processes events or just waits a little.
bool waitUntil(const std::function<bool()>& done, const std::function<void()>& turn,
               std::chrono::milliseconds limit = answerLimit);

// The same, running the loop's posted work between the checks: real services answer on their
// own threads and post to it.
bool waitUntil(platform::VirtualRunLoop& loop, const std::function<bool()>& done,
               std::chrono::milliseconds limit = answerLimit);

} // namespace nulva::test
