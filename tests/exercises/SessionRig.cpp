/*
 * Builds a session's surroundings and drives them by hand: the helpers feed the sensor or the
 * engine, and several drain the loop so that queued work has run before they return. Time moves
 * only when the virtual loop is advanced, so the order of a test's calls is its timeline.
 */
#include "SessionRig.h"

namespace nulva::test {

SessionRig::SessionRig(const EngineRig::ManagerFactory& makeManager)
    : posture(EngineRig::defaultStart, makeManager)
    , loop(posture.loop)
    , services{posture.loop, posture.hub, posture.calibration, posture.engine, posture.history, breaks, speech,
          haptics, posture.settings, &telemetry}
{
}

void SessionRig::wearHeadphones()
{
    posture.startTracking();
}

void SessionRig::goWithoutHeadphones()
{
    posture.engine.start();
    posture.calibration.save(HeadAttitude{});
    loop.drain();
}

void SessionRig::takeOffHeadphones()
{
    posture.sensor->reportDisconnected();
    loop.drain();
}

void SessionRig::putOnHeadphones(const HeadAttitude& head)
{
    posture.sensor->reportConnected();
    loop.drain();
    sample(head);
    loop.drain();
}

std::unique_ptr<ExerciseSession> SessionRig::makeSession()
{
    return std::make_unique<ExerciseSession>(Routine::neckBreak(), services);
}

void SessionRig::setLoad(double load)
{
    posture.engine.neck().load = load;
    posture.engine.publishLoad(true);
}

void SessionRig::sample(const HeadAttitude& head)
{
    posture.emit(head.pitch, head.roll, head.yaw);
}

void SessionRig::hold(const HeadAttitude& head, double seconds, double rate)
{
    const double step = 1.0 / rate;
    const int count = int(seconds * rate + 0.5);
    // Time moves first, so each sample lands at the end of its step. The 0.5 above rounds the
    // count: 3.05 s at 100 Hz makes 305 samples.
    for (int i = 0; i < count; ++i) {
        loop.advance(step);
        sample(head);
    }
}

std::vector<std::string> SessionRig::exerciseLog() const
{
    return posture.logs.messages("exercise");
}

} // namespace nulva::test
