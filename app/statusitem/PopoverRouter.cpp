/*
 * Moves the popover between routes; asking for the current route changes nothing, the stats range
 * included.
 */
#include "app/statusitem/PopoverRouter.h"

namespace nulva {

void PopoverRouter::go(PopoverRoute target)
{
    const PopoverRoute current = m_route.value();
    if (target == current)
        return;
    if (target == PopoverRoute::home)
        m_statsRange.set(StatsRange::today);
    // The order of the enum's values decides the direction, which is set before the route changes.
    m_isForward = static_cast<int>(target) >= static_cast<int>(current);
    m_route.set(target);
}

} // namespace nulva
