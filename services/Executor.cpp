/*
 * Runs a job before returning; an empty one is skipped, since calling it would throw.
 */
#include "services/Executor.h"

namespace ravozozerir {

void InlineExecutor::execute(Job job)
{
    if (job)
        job();
}

} // namespace ravozozerir
