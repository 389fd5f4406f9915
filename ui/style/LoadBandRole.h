#pragma once

#include "posture/NeckLoad.h"
#include "ui/style/ThemeColor.h"

namespace nulva {

// The colour of a neck-load band: the pill, the knob's ring, urgent forecasts, the finished
// break's load figures.
ThemeColor loadBandRole(NeckLoad::Band band);

} // namespace nulva
