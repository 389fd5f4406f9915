#pragma once

#include <optional>
#include <string>

#include "app/statusitem/StatusHeadRendering.h"
#include "platform/scene/Color.h"
#include "posture/DayLog.h"
#include "posture/PostureState.h"
#include "posture/StatusItemText.h"

namespace nulva {

// The value beside the tray head: the text, the widest text it must fit (so that the chip
// keeps its width while the value changes) and the text colour.
struct StatusValueChip {
    std::string text;
    std::string widest;
    platform::Color ink;

    bool operator==(const StatusValueChip&) const = default;

    // The ink of the score chip, and of an angle chip over a faded ring.
    static platform::Color darkInk();
};

// The chip the setting asks for, if any: the drop in whole degrees while tracking with a
// known drop, or today's upright share once a minute was tracked.
std::optional<StatusValueChip> statusValueChip(StatusItemText text, PostureState state, std::optional<double> drop,
                                               const StatusHeadLook& look, const DayLog& today);

} // namespace nulva
