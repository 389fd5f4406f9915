/*
 * Records each call by name before looking at the session, so a call that changes nothing still
 * shows; close() ends any session, while the others move it only from one phase.
 */
#include "tests/nudges/ScriptedExercises.h"

namespace nulva::test {

void ScriptedExercises::close()
{
    calls.push_back("close");
    session = Session::none;
}

void ScriptedExercises::start()
{
    calls.push_back("start");
    if (session == Session::none)
        session = Session::running;
}

void ScriptedExercises::resumeSession()
{
    calls.push_back("resume");
    if (session == Session::paused)
        session = Session::running;
}

void ScriptedExercises::pauseForPopoverClose()
{
    calls.push_back("pauseForPopoverClose");
    if (session == Session::running)
        session = Session::paused;
}

} // namespace nulva::test
