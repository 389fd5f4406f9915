#pragma once

#include <string>

#include "tools/headgen/HeadModel.h"

namespace nulva::headgen {

// The model as binary glTF 2.0: one buffer, a mesh per part, linear base colours.
std::string writeGlb(const HeadModel& model);

} // namespace nulva::headgen
