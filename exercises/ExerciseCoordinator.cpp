/*
 * Keeps at most one current session and passes its changes on. A new session is subscribed to
 * before it is published and run, while restart and close first go through endRunning, which
 * credits and records what was done. Closing the popover pauses the session and sets a timer that
 * calls close if that same pause still lasts.
 */
#include "exercises/ExerciseCoordinator.h"

#include <utility>

#include "exercises/ExerciseSession.h"
#include "nudges/CueSpeaking.h"

namespace nulva {

ExerciseCoordinator::ExerciseCoordinator(const ExerciseServices& services)
    : m_services(services)
    , m_log("studio.quorvale.Nulva", "exercise")
{
}

ExerciseCoordinator::~ExerciseCoordinator()
{
    // Ended first, so that no guarded callback reaches a coordinator being destroyed.
    m_lifetime.end();
    m_abandon.cancel();
    m_forwarding.cancel();
}

void ExerciseCoordinator::publishSession(std::shared_ptr<ExerciseSession> session)
{
    // Set before sending, so that listeners woken by the change read the new session.
    m_session = std::move(session);
    m_changes.send(platform::Unit{});
}

void ExerciseCoordinator::start()
{
    m_abandon.cancel();
    if (const auto& running = m_session.value(); running && running->isActive())
        return;
    auto session = std::make_shared<ExerciseSession>(Routine::neckBreak(), m_services);
    m_forwarding = session->changes().sink(
        m_lifetime.whileAlive([this](const platform::Unit&) { m_changes.send(platform::Unit{}); }));
    publishSession(session);
    session->startSession();
}

void ExerciseCoordinator::endRunning()
{
    const auto session = m_session.value();
    if (!session || !session->isActive())
        return;
    m_services.speech.stop(SpeechBoundary::word);
    // Relief comes before the stop, because stopSession reads the load that is recorded as the one
    // after the run.
    session->applyExerciseRelief();
    session->stopSession(false);
}

void ExerciseCoordinator::restart()
{
    endRunning();
    publishSession(nullptr);
    start();
}

void ExerciseCoordinator::close()
{
    m_abandon.cancel();
    endRunning();
    // Cancelled only after endRunning, so that the session's last changes still reach listeners.
    m_forwarding.cancel();
    if (m_session.value())
        publishSession(nullptr);
}

void ExerciseCoordinator::pauseForPopoverClose()
{
    const auto session = m_session.value();
    if (!session || !session->isActive())
        return;
    session->pause();
    m_abandon.cancel();
    // The time identifies the pause, as resumeSession leaves the timer running. Paused at 100,
    // resumed and paused again at 400, the session shows 400 to a timer holding 100, which then
    // does nothing.
    const std::optional<double> pausedAt = session->pausedAt();
    m_abandon = m_services.loop.postAfter(abandonAfter,
        m_lifetime.whileAlive([this, pausedAt] { abandonIfStillPaused(pausedAt); }));
}

void ExerciseCoordinator::abandonIfStillPaused(std::optional<double> pausedAt)
{
    m_abandon.cancel();
    const auto session = m_session.value();
    if (!session || session->phase().value() != ExerciseSession::Phase::paused)
        return;
    // Another pause, or a resume in between, has a time of its own.
    if (session->pausedAt() != pausedAt)
        return;
    m_log.info("paused break abandoned");
    close();
}

void ExerciseCoordinator::resumeSession()
{
    if (const auto& session = m_session.value())
        session->resume();
}

bool ExerciseCoordinator::hasSession() const
{
    return static_cast<bool>(m_session.value());
}

bool ExerciseCoordinator::hasFinishedSession() const
{
    const auto& session = m_session.value();
    return session && session->phase().value() == ExerciseSession::Phase::finished;
}

} // namespace nulva
