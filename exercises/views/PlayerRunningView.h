#pragma once

#include <optional>

#include <QWidget>

#include "exercises/PlayerState.h"
#include "exercises/views/PlayerControls.h"
#include "ui/theme/AnimatedValue.h"

class QGraphicsOpacityEffect;

namespace nulva {

class AngleDial;
class CueCapsule;
class StageBlock;
class StatusPuck;
class TextLines;

// The routine while it runs, under the player's header: the coach head on its stage with the
// angle dial over it and the status puck on its edge, the exercise's title and instruction,
// the phase line, the round controls and a footer line.
class PlayerRunningView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int fadeMilliseconds = 200;
    static constexpr int footerHeight = 24;

    PlayerRunningView(PlayerControls::Actions actions, QWidget* parent = nullptr);

    void present(const PlayerState& state);

    StageBlock* stage() const { return m_stage; }
    AngleDial* dial() const { return m_dial; }
    StatusPuck* puck() const { return m_puck; }
    TextLines* title() const { return m_title; }
    TextLines* instruction() const { return m_instruction; }
    CueCapsule* capsule() const { return m_capsule; }
    PlayerControls* controls() const { return m_controls; }
    TextLines* footer() const { return m_footer; }

private:
    void showDial(bool shown);

    StageBlock* m_stage;
    AngleDial* m_dial;
    StatusPuck* m_puck;
    QWidget* m_textBlock;
    TextLines* m_title;
    TextLines* m_instruction;
    CueCapsule* m_capsule;
    PlayerControls* m_controls;
    TextLines* m_footer;
    std::optional<int> m_exerciseIndex;
    QGraphicsOpacityEffect* m_dialFade = nullptr;
    AnimatedValue m_dialOpacity;
};

} // namespace nulva
