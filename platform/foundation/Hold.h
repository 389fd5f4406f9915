#pragma once

#include <functional>
#include <utility>

#include "platform/foundation/RunLoop.h"

namespace platform {

// One count of a counted hold (a stream, a poll, a window policy), given back when the token
// ends: released or destroyed, whichever comes first, and only once. Move-only; an empty
// token holds nothing. What it holds must outlive it, or make its release do nothing once
// gone (Lifetime::whileAlive).
class Hold {
public:
    Hold() = default;
    explicit Hold(std::function<void()> release)
        : m_release(std::move(release))
    {
    }

    void release() { m_release.cancel(); }
    bool isHeld() const { return m_release.isActive(); }

private:
    TimerToken m_release;
};

} // namespace platform
