/*
 * Picks the state colour for the stage card's readout and the tilt gauge, whose calls differ only
 * in the role passed for upright.
 */
#include "pages/StateColor.h"

namespace nulva {

ThemeColor stateColor(PostureState state, ThemeColor uprightRole)
{
    switch (state) {
    case PostureState::upright:
        return uprightRole;
    case PostureState::drifting:
        return ThemeColor::drifting;
    case PostureState::slouching:
        return ThemeColor::slouching;
    case PostureState::learning:
    case PostureState::exercising:
        return ThemeColor::upright;
    default:
        return ThemeColor::untracked;
    }
}

} // namespace nulva
