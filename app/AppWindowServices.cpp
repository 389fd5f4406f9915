/*
 * Fills WindowServices from the environment's accessors by position, so a change to the order
 * there has to be mirrored here. The learning object is the exception: it comes from the engine,
 * not from the environment directly.
 */
#include "app/AppWindowServices.h"

#include "app/NulvaEnvironment.h"
#include "posture/PostureEngine.h"

namespace nulva {

WindowServices windowServicesOf(NulvaEnvironment& environment)
{
    return {
        environment.settings(),   environment.hub(),         environment.calibration(),
        environment.presence(),   environment.pause(),       environment.history(),
        environment.route(),      environment.engine(),      environment.breaks(),
        environment.notifications(), environment.meeting(),  environment.exercises(),
        environment.calibrator(), environment.mirror(),      environment.engine().learning(),
        environment.veil(),       environment.sound(),
    };
}

} // namespace nulva
