#pragma once

#include <memory>
#include <optional>

#include "nudges/ExerciseCoordinating.h"
#include "exercises/ExerciseServices.h"
#include "platform/combine/Combine.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace nulva {

class ExerciseSession;

// The one owner of the running neck-break session: starts, restarts and closes it, pauses it
// when the popover closes and abandons it after ten paused minutes. Every change of the
// session is sent again as a change of the coordinator. Main thread only.
class ExerciseCoordinator final : public ExerciseCoordinating {
public:
    static constexpr double abandonAfter = 600;

    explicit ExerciseCoordinator(const ExerciseServices& services);
    ~ExerciseCoordinator() override;

    ExerciseCoordinator(const ExerciseCoordinator&) = delete;
    ExerciseCoordinator& operator=(const ExerciseCoordinator&) = delete;

    // Starts a neck break unless one is running (paused included).
    void start() override;
    // Ends the running break, recording it, and starts a new one.
    void restart();
    // Ends the running break, recording it, and forgets it.
    void close() override;
    void pauseForPopoverClose() override;
    void resumeSession() override;
    bool hasSession() const override;
    bool hasFinishedSession() const override;

    // Absent while no break runs; a finished one stays until the next start or close.
    const platform::Published<std::shared_ptr<ExerciseSession>>& session() const { return m_session; }
    // Sent after every change of the session and of the session's own values.
    const platform::PassthroughSubject<platform::Unit>& changes() const { return m_changes; }
    bool isAbandonPending() const { return m_abandon.isActive(); }

private:
    void publishSession(std::shared_ptr<ExerciseSession> session);
    // Speech cut at a word, the current exercise's relief, stop without completing.
    void endRunning();
    void abandonIfStillPaused(std::optional<double> pausedAt);

    ExerciseServices m_services;
    platform::Published<std::shared_ptr<ExerciseSession>> m_session;
    platform::PassthroughSubject<platform::Unit> m_changes;
    platform::AnyCancellable m_forwarding;
    platform::TimerToken m_abandon;
    platform::Logger m_log;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
