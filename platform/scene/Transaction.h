#pragma once

#include <optional>

#include "platform/scene/TimingFunction.h"

namespace platform {

// An implicit-animation scope. While one with a positive duration is open, changing a node's
// position, orientation or scale or a material's diffuse colour glides from the value shown
// to the new one instead of jumping; reads return the new value at once. Scopes nest; the
// innermost one counts. Main thread only.
class Transaction {
public:
    Transaction(double duration, TimingFunction timing = TimingFunction::linear());
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    struct State {
        double duration = 0;
        TimingFunction timing = TimingFunction::linear();
        // Scene time at which the scope opened, where its tweens start.
        double start = 0;
    };

    // The innermost open scope, if any.
    static std::optional<State> current();

private:
    State m_state;
    const Transaction* m_outer = nullptr;
};

// The scene's clock: the main run loop's uptime (0 when no loop is installed).
double sceneTime();

} // namespace platform
