#pragma once

#include "platform/combine/Combine.h"

namespace nulva {

// The desktop's accessibility display options that views follow, and the notice of their
// change (one per change the desktop reports). Main thread only.
class AccessibilityOptions {
public:
    static AccessibilityOptions& shared();

    platform::Published<bool> reduceMotion{false};
    // No Linux desktop reports this one: it stays off unless set.
    platform::Published<bool> reduceTransparency{false};
    // The desktop's high-contrast setting: cards and dividers take the stronger borders.
    platform::Published<bool> increasedContrast{false};
    platform::PassthroughSubject<platform::Unit> displayOptionsChanged;
};

} // namespace nulva
