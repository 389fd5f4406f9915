/*
 * Runs the job before execute returns, skipping an empty std::function, whose call would throw.
 */
#include "platform/foundation/Executor.h"

namespace platform {

void InlineExecutor::execute(Job job)
{
    if (job)
        job();
}

} // namespace platform
