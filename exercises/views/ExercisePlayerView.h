#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "exercises/PlayerState.h"
#include "platform/combine/Combine.h"
#include "platform/foundation/Lifetime.h"

class QShortcut;

namespace nulva {

class ExerciseCoordinator;
class ExerciseProgress;
class FinishedView;
class PlayerRunningView;
class PopoverPageHeader;
class PopoverRouter;

// The popover's player page, 360 by 572: the routine's header with the close button, its
// progress, and the running routine or, once it is finished, its summary. It follows the
// coordinator's session: every change marks the page and it is brought up to date once, on
// the next turn of the run loop; a session that is settled gone sends the popover home.
// Escape closes the routine like the close button; Space pauses and resumes while the
// routine runs; Return and Enter are Done when it is finished.
class ExercisePlayerView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 360;
    static constexpr int height = 572;

    // coordinator may be null (no session ever); both outlive the page.
    ExercisePlayerView(ExerciseCoordinator* coordinator, PopoverRouter& router, QWidget* parent = nullptr);
    ~ExercisePlayerView() override;

    PopoverPageHeader* header() const { return m_header; }
    ExerciseProgress* progress() const { return m_progress; }
    PlayerRunningView* running() const { return m_running; }
    // Made the first time a routine finishes on this page.
    FinishedView* finished() const { return m_finished; }
    bool showsFinished() const { return m_showsFinished; }
    // Times the page was brought up to date.
    int rebuilds() const { return m_rebuilds; }

private:
    void markDirty();
    void rebuild();
    void present(const PlayerState& state);
    void showFinished(bool finished);
    void close();
    void again();
    void togglePause();

    ExerciseCoordinator* m_coordinator;
    PopoverRouter& m_router;
    std::shared_ptr<ExerciseSession> m_session;
    PopoverPageHeader* m_header;
    ExerciseProgress* m_progress;
    PlayerRunningView* m_running;
    FinishedView* m_finished = nullptr;
    QShortcut* m_space;
    QShortcut* m_return;
    QShortcut* m_enter;
    bool m_showsFinished = false;
    bool m_dirty = false;
    bool m_sentHome = false;
    int m_rebuilds = 0;
    platform::AnyCancellable m_changes;
    // The session's voice switch, which its own changes do not announce.
    platform::AnyCancellable m_voice;
    const ExerciseSession* m_voiceOf = nullptr;
    platform::AnyCancellable m_reduceMotion;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
