#pragma once

#include <optional>

#include "platform/combine/Combine.h"

namespace nulva {

// The camera angle (radians) the user last dragged a stage head to; the menu-bar head
// follows it. Absent until the first drag, never reset.
class CoachTurn {
public:
    static CoachTurn& shared();

    const platform::Published<std::optional<double>>& facing() const { return m_facing; }
    void setFacing(double radians);

private:
    platform::Published<std::optional<double>> m_facing;
};

} // namespace nulva
