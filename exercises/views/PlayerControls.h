/*
 * Declares the row of buttons, which takes its actions once, at construction, and its faces as
 * often as present is called.
 */
#pragma once

#include <array>
#include <functional>

#include <QWidget>

#include "exercises/PlayerControlValues.h"

namespace nulva {

class RoundControl;

// The player's row of round buttons: voice, pause or resume, skip; 24 apart.
class PlayerControls final : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 24;

    struct Actions {
        std::function<void()> toggleVoice;
        std::function<void()> pauseOrResume;
        std::function<void()> skip;
    };

    explicit PlayerControls(Actions actions, QWidget* parent = nullptr);

    // Voice, pause, skip, in that order: the accessors below read the same positions.
    void present(const std::array<PlayerControlValues::RoundControl, 3>& controls);

    RoundControl* voice() const { return m_buttons[0]; }
    RoundControl* pause() const { return m_buttons[1]; }
    RoundControl* skip() const { return m_buttons[2]; }

private:
    // Filled by the constructor; the buttons are children of this widget.
    std::array<RoundControl*, 3> m_buttons{};
};

} // namespace nulva
