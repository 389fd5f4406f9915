/*
 * Builds the shell's logger on first use; C++ makes that initialization thread-safe.
 */
#include "app/AppLog.h"

namespace nulva {

namespace {
constexpr const char* subsystem = "studio.quorvale.Nulva";
}

const platform::Logger& appLogger()
{
    static const platform::Logger logger(subsystem, "app");
    return logger;
}

} // namespace nulva
