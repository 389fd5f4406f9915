/*
 * Keeps one process-wide facing angle, created on first use, and publishes what setFacing stores.
 */
#include "exercises/CoachTurn.h"

namespace nulva {

CoachTurn& CoachTurn::shared()
{
    static CoachTurn instance;
    return instance;
}

void CoachTurn::setFacing(double radians)
{
    m_facing = radians;
}

} // namespace nulva
