#pragma once

namespace nulva {

// The tap a completed exercise step gives. A Linux desktop has no haptic device, so the
// program uses NoHapticFeedback; tests count the taps.
class HapticFeedback {
public:
    virtual ~HapticFeedback() = default;
    virtual void performLevelChange() = 0;
};

class NoHapticFeedback final : public HapticFeedback {
public:
    void performLevelChange() override {}
};

} // namespace nulva
