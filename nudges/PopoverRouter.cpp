/*
 * Moves the popover between its pages and picks the page it opens on from the state of the
 * exercise session.
 */
#include "nudges/PopoverRouter.h"

namespace nulva {

PopoverRouter::PopoverRouter(ExerciseCoordinating& exercises)
    : m_exercises(exercises)
{
}

void PopoverRouter::go(PopoverRoute target)
{
    const PopoverRoute current = m_route.value();
    if (target == current)
        return;
    if (target == PopoverRoute::home)
        m_statsRange.set(StatsRange::today);
    // Set before the route, so that whoever reacts to the new page finds the direction ready: home
    // (0) to player (2) is forward, stats (1) to home is not.
    m_isForward = static_cast<int>(target) >= static_cast<int>(current);
    m_route.set(target);
}

void PopoverRouter::prepareForShow()
{
    m_statsRange.set(StatsRange::today);
    if (m_exercises.hasFinishedSession())
        m_exercises.close();
    go(m_exercises.hasSession() ? PopoverRoute::player : PopoverRoute::home);
}

} // namespace nulva
