/*
 * Runs the continuation at once, as no popover can be up.
 */
#include "app/standins/StatusItemStandIn.h"

namespace nulva {

void StatusItemStandIn::runAroundPopover(std::function<void()> continuation)
{
    if (continuation)
        continuation();
}

} // namespace nulva
