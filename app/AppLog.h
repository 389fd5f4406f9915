#pragma once

#include "platform/foundation/Log.h"

namespace nulva {

// The shell's log handle under the application's bundle identifier, made once.
const platform::Logger& appLogger();

} // namespace nulva
