#pragma once

namespace nulva {

// A nudge service the App UI starts at install and stops at tear-down: the screen veil,
// the slouch sound, the weekly digest, the widget bridge.
class NudgeService {
public:
    virtual ~NudgeService() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

} // namespace nulva
