/*
 * Lays out the running page once and then brings it up to date from a player state. Each call to
 * present derives the values for the stage, dial, puck, texts and controls and hands them to the
 * child widgets. The dial alone comes and goes: it fades in through a temporary opacity effect,
 * which its animation's callback removes at full opacity.
 */
#include "exercises/views/PlayerRunningView.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>

#include "exercises/PlayerControlValues.h"
#include "exercises/PlayerValues.h"
#include "exercises/views/AngleDial.h"
#include "exercises/views/CueCapsule.h"
#include "exercises/views/FadeOverlay.h"
#include "exercises/views/HeadStageView.h"
#include "exercises/views/StageBlock.h"
#include "exercises/views/StatusPuck.h"
#include "exercises/views/TextLines.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

constexpr int instructionLines = 2;

} // namespace

PlayerRunningView::PlayerRunningView(PlayerControls::Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_stage(new StageBlock(HeadStage{}, this))
    , m_dial(new AngleDial)
    , m_puck(new StatusPuck)
    , m_textBlock(new QWidget(this))
    , m_title(new TextLines(Theme::titleFont(), ThemeColor::primaryText, 1, m_textBlock))
    , m_instruction(new TextLines(Theme::captionFont(), ThemeColor::secondaryText, instructionLines, m_textBlock))
    , m_capsule(new CueCapsule(this))
    , m_controls(new PlayerControls(std::move(actions), this))
    , m_footer(new TextLines(Theme::captionFont(), ThemeColor::tertiaryText, 1, this))
    , m_dialOpacity(this, 1.0, [this] {
        // No effect means no fade-in is under way, so there is nothing to apply the value to.
        if (!m_dialFade)
            return;
        m_dialFade->setOpacity(m_dialOpacity.value());
        // Faded in: drawn directly again.
        if (m_dialOpacity.value() >= 1) {
            // The widget owns its effect and deletes it here, so the pointer has to be cleared
            // with it.
            m_dial->setGraphicsEffect(nullptr);
            m_dialFade = nullptr;
        }
    })
{
    setObjectName(QStringLiteral("player.running"));
    // The dial and the puck were made without a parent; the block becomes their parent here.
    m_stage->setOverlay(m_dial);
    m_stage->setBadge(m_puck);
    // An explicit hide keeps the dial out of sight when the page is shown, which would otherwise
    // show it with the other children. It also lets the first showDial(true) pass its check.
    m_dial->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 12);
    column->setSpacing(0);
    column->addWidget(m_stage);

    auto* text = new QVBoxLayout(m_textBlock);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    m_title->setObjectName(QStringLiteral("player.exercise.title"));
    m_instruction->setObjectName(QStringLiteral("player.exercise.instruction"));
    text->addWidget(m_title);
    text->addWidget(m_instruction);
    column->addWidget(m_textBlock);

    column->addSpacing(12);
    column->addWidget(m_capsule, 0, Qt::AlignHCenter);
    // Spare height gathers here, which keeps the controls and the footer at the bottom.
    column->addStretch(1);
    column->addSpacing(8);
    column->addWidget(m_controls, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    m_footer->setObjectName(QStringLiteral("player.next"));
    // The line's room stays when it is empty.
    m_footer->setFixedHeight(footerHeight);
    column->addWidget(m_footer);
}

void PlayerRunningView::present(const PlayerState& state)
{
    // The first state has no exercise before it, so nothing fades then.
    const bool newExercise = m_exerciseIndex && *m_exerciseIndex != state.exerciseIndex;
    // Has to come before the new texts are set below, while the block still holds the old ones.
    if (newExercise)
        FadeOverlay::fadeOut(m_textBlock, AnimatedValue::Spring::gentle);
    m_exerciseIndex = state.exerciseIndex;

    m_stage->stage()->setStage(PlayerValues::coachStage(state));
    if (const auto dial = PlayerValues::angleDial(state)) {
        m_dial->setAxis(dial->axis);
        m_dial->setTarget(dial->target);
        m_dial->setCurrent(dial->current);
        m_dial->setHolding(dial->isHolding);
        showDial(true);
    } else {
        // The dial keeps its last axis and angles while it goes.
        showDial(false);
    }
    m_puck->present(PlayerControlValues::puck(state), state.phase, state.holdProgress);

    const Exercise& exercise = state.currentExercise();
    m_title->setText(QString::fromStdString(exercise.title()));
    m_instruction->setText(QString::fromStdString(exercise.instruction()));

    m_capsule->present(QString::fromStdString(PlayerValues::phaseText(state)), PlayerValues::cueTone(state.phase));
    m_controls->present(PlayerControlValues::controls(state));

    m_footer->setText(QString::fromStdString(PlayerValues::footer(state).text));
}

void PlayerRunningView::showDial(bool shown)
{
    // Its own state: the page may be out of sight.
    if (shown == !m_dial->isHidden())
        return;
    if (!shown) {
        FadeOverlay::fadeOut(m_dial, fadeMilliseconds);
        m_dial->hide();
        return;
    }
    // A dial hidden during its fade-in may still have its effect; that one is used again.
    if (!m_dialFade) {
        m_dialFade = new QGraphicsOpacityEffect(m_dial);
        m_dial->setGraphicsEffect(m_dialFade);
    }
    // Transparent before it is shown, so the dial never appears at full strength first.
    m_dialFade->setOpacity(0);
    m_dial->show();
    m_dialOpacity.set(0);
    // On reaching 1 the callback from the constructor takes the effect away.
    m_dialOpacity.animateTo(1, fadeMilliseconds, QEasingCurve::OutCubic);
}

} // namespace nulva
