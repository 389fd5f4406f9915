#pragma once

#include "windows/WindowServices.h"

namespace nulva {

class NulvaEnvironment;

// The composition root's services as the settings and onboarding windows take them.
WindowServices windowServicesOf(NulvaEnvironment& environment);

} // namespace nulva
