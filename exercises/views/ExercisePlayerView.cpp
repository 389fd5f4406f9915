/*
 * Keeps a page in step with a session that can change, finish or vanish at any time. Changes go
 * through markDirty(), which posts one rebuild(); that takes the session anew and hands a
 * PlayerState to present(), which fills the header, the progress and either the running or the
 * finished view. The buttons and shortcuts act on the session, the coordinator or the router and
 * leave the page's widgets to the next rebuild.
 */
#include "exercises/views/ExercisePlayerView.h"

#include <vector>

#include <QBoxLayout>
#include <QShortcut>

#include "exercises/ExerciseCoordinator.h"
#include "exercises/PlayerControlValues.h"
#include "exercises/PlayerValues.h"
#include "exercises/views/ExerciseProgress.h"
#include "exercises/views/FadeOverlay.h"
#include "exercises/views/FinishedView.h"
#include "exercises/views/PlayerRunningView.h"
#include "nudges/PopoverRouter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/PopoverPageHeader.h"

namespace nulva {

namespace {

QString text(const std::string& key)
{
    return QString::fromStdString(platform::Bundle::main().localizedString(key));
}

std::optional<QString> qt(const std::optional<std::string>& value)
{
    if (!value)
        return std::nullopt;
    return QString::fromStdString(*value);
}

} // namespace

ExercisePlayerView::ExercisePlayerView(ExerciseCoordinator* coordinator, PopoverRouter& router, QWidget* parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_router(router)
{
    setObjectName(QStringLiteral("popover.page.player"));
    setFixedSize(width, height);

    PopoverPageHeader::Leading leading;
    leading.symbol = "xmark";
    leading.label = text("player.close");
    leading.identifier = QStringLiteral("player.close");
    leading.action = [this] { close(); };
    // The conditional makes a shared_ptr of its own, which the reference keeps alive to the end of
    // the constructor. Without a session the header takes the neck break's title.
    const auto& session = coordinator ? coordinator->session().value() : nullptr;
    m_header = new PopoverPageHeader(
        session ? QString::fromStdString(session->routine().title()) : QString::fromStdString(Routine::neckBreak().title()),
        std::nullopt, std::move(leading), false, new QWidget, this);
    m_progress = new ExerciseProgress(this);
    m_running = new PlayerRunningView(
        {[this] {
             if (m_session)
                 m_session->voice().toggle();
         },
         [this] { togglePause(); },
         [this] {
             if (m_session)
                 m_session->skip();
         }},
        this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_progress);
    column->addWidget(m_running, 1);

    m_space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    m_space->setContext(Qt::WindowShortcut);
    m_space->setAutoRepeat(false);
    connect(m_space, &QShortcut::activated, this, [this] { togglePause(); });
    m_return = new QShortcut(QKeySequence(Qt::Key_Return), this);
    m_enter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    for (QShortcut* shortcut : {m_return, m_enter}) {
        shortcut->setContext(Qt::WindowShortcut);
        // Off at first, because the page starts with the running view; showFinished() turns these
        // two on and Space off.
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, [this] { close(); });
    }

    if (m_coordinator)
        m_changes = m_coordinator->changes().sink([this](const platform::Unit&) { markDirty(); });
    // Reduce Motion is read at every application: one comes when it changes.
    m_reduceMotion = AccessibilityOptions::shared().reduceMotion.sink([this](bool) { markDirty(); });
    // The first fill takes the posted path too, so m_session stays null until the run loop turns.
    // That is why the button callbacks check it.
    markDirty();
}

ExercisePlayerView::~ExercisePlayerView()
{
    // Ended first, so that a rebuild already posted does not run on a destroyed page.
    m_lifetime.end();
    m_changes.cancel();
    m_voice.cancel();
    m_reduceMotion.cancel();
}

void ExercisePlayerView::markDirty()
{
    // Three changes in one turn post a single rebuild. rebuild() clears the flag before it reads
    // anything, so a change that arrives while it works posts another.
    if (m_dirty)
        return;
    m_dirty = true;
    platform::RunLoop::main().post(m_lifetime.whileAlive([this] { rebuild(); }));
}

void ExercisePlayerView::rebuild()
{
    m_dirty = false;
    ++m_rebuilds;
    m_session = m_coordinator ? m_coordinator->session().value() : nullptr;
    if (!m_session) {
        // Closed elsewhere (tear-down, the abandon of a paused break): nothing to play.
        m_space->setEnabled(false);
        // Sends the popover home once per loss of the session: further rebuilds without one skip
        // this, and the next session found resets the flag.
        if (!m_sentHome) {
            m_sentHome = true;
            m_router.go(PopoverRoute::home);
        }
        return;
    }
    m_sentHome = false;
    if (m_voiceOf != m_session.get()) {
        m_voiceOf = m_session.get();
        m_voice = m_session->voice().isOn().sink([this](bool) { markDirty(); });
    }
    present(PlayerState::of(*m_session));
}

void ExercisePlayerView::present(const PlayerState& state)
{
    const bool finished = state.phase == ExerciseSession::Phase::finished;
    m_header->setSubtitle(qt(PlayerValues::subtitle(state)));
    std::vector<double> fills;
    for (int i = 0; i < int(state.routine->exercises.size()); ++i)
        fills.push_back(PlayerControlValues::progressFill(state, i));
    m_progress->present(fills, state.repsDone, QString::fromStdString(PlayerControlValues::progressLabel(state)));
    // Must come before the presenting below: the first time a routine finishes, this call creates
    // m_finished.
    showFinished(finished);
    if (finished)
        m_finished->present(state);
    else
        m_running->present(state);
}

void ExercisePlayerView::showFinished(bool finished)
{
    // Set before the early return: rebuild() turns Space off when the session goes, and a new
    // running session has to turn it on again although the running view never left.
    m_space->setEnabled(!finished);
    m_return->setEnabled(finished);
    m_enter->setEnabled(finished);
    if (finished == m_showsFinished)
        return;
    m_showsFinished = finished;
    // When going back to the running view, m_finished exists, since m_showsFinished could become
    // true only after it was made.
    QWidget* leaving = finished ? static_cast<QWidget*>(m_running) : m_finished;
    if (finished && !m_finished) {
        m_finished = new FinishedView([this] { again(); }, [this] { close(); }, this);
        m_finished->hide();
        static_cast<QBoxLayout*>(layout())->addWidget(m_finished, 1);
    }
    QWidget* coming = finished ? static_cast<QWidget*>(m_finished) : m_running;
    // The page as it was fades out over the new content.
    FadeOverlay::fadeOut(leaving, AnimatedValue::Spring::gentle);
    // Hidden only after fadeOut(), which takes a picture of a visible widget and does nothing for
    // a hidden one. Hiding it before the other is shown keeps the two from sharing the column's
    // height.
    if (leaving)
        leaving->hide();
    coming->show();
    if (finished)
        m_finished->appear();
}

void ExercisePlayerView::close()
{
    // Goes through the router's coordinator, so it also works when m_coordinator is null.
    m_router.exercises().close();
    m_router.go(PopoverRoute::home);
}

void ExercisePlayerView::again()
{
    if (m_coordinator)
        m_coordinator->restart();
}

void ExercisePlayerView::togglePause()
{
    if (!m_session || m_showsFinished)
        return;
    if (m_session->phase().value() == ExerciseSession::Phase::paused)
        m_session->resume();
    else
        m_session->pause();
}

} // namespace nulva
