/*
 * Gives the break card the built-in routine's rounded minutes through the BreakLength interface.
 */
#include "exercises/RoutineBreakLength.h"

#include "exercises/Routine.h"

namespace nulva {

std::int64_t RoutineBreakLength::estimatedMinutes() const
{
    return Routine::neckBreak().estimatedMinutes();
}

} // namespace nulva
