#pragma once

#include "platform/foundation/Log.h"

namespace nulva {

// The shell's log handles under the application's bundle identifier, made once.
const platform::Logger& appLogger();
const platform::Logger& widgetLogger();

} // namespace nulva
