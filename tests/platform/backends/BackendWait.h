#pragma once

#include <chrono>
#include <thread>

#include "platform/foundation/VirtualRunLoop.h"

namespace platform {

// Runs the loop's posted work until condition holds, for at most limit of real time. Real
// services answer on their own threads; the condition, not the time, is what a test checks.
template<class Condition>
bool waitUntil(VirtualRunLoop& loop, Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(15))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        loop.drain();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace platform
