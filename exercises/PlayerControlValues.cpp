/*
 * Turns a PlayerState snapshot into plain values for the player's puck, progress bar and round
 * buttons. The functions keep nothing between calls, so the same state gives the same values as
 * long as the interface language stays the same. Phase decides most of the choices, and the puck's
 * hold number comes from secondsLeft.
 */
#include "exercises/PlayerControlValues.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Bundle.h"

namespace nulva {

namespace {

// Under a microsecond short of a whole second is floating-point error, not time left.
constexpr double secondSlack = 1e-6;

std::string text(const std::string& key)
{
    return platform::Bundle::main().localizedString(key);
}

PlayerControlValues::PuckContent symbol(std::string name, double size, bool bold, std::optional<ThemeColor> color)
{
    return {PlayerControlValues::PuckContent::Kind::symbol, std::move(name), size, bold, false, color};
}

} // namespace

int PlayerControlValues::secondsLeft(double progress, double hold)
{
    // Progress is clamped first, so a value past 1 leaves zero seconds and not a negative time.
    // NaN passes through the clamp and is caught below.
    const double left = (1 - std::clamp(progress, 0.0, 1.0)) * hold;
    if (!std::isfinite(left))
        return 1;
    // Rounds up: half of a 5 second hold leaves 2.5 and shows 3. A result of 3.0000000001 still
    // shows 3 because the slack is taken off before rounding.
    return std::max(1, int(std::ceil(left - secondSlack)));
}

PlayerControlValues::Puck PlayerControlValues::puck(const PlayerState& state)
{
    Puck puck;
    puck.identifier = state.phase == Phase::countdown ? "player.countdown" : "player.puck";
    puck.gradient = state.phase == Phase::countdown || state.phase == Phase::done;
    puck.ring = state.phase == Phase::centering || state.phase == Phase::moving || state.phase == Phase::holding;
    // currentStep needs a routine with at least one exercise that has a step, whatever the phase.
    const int seconds = secondsLeft(state.holdProgress, state.currentStep().hold);
    switch (state.phase) {
    case Phase::countdown:
        // No colour is given because the countdown puck is filled with the gradient, as the done
        // puck is.
        puck.content = {PuckContent::Kind::number, std::to_string(state.countdownRemaining), 26, true, false,
                        std::nullopt};
        puck.label = text("player.phase.countdown") + " " + std::to_string(state.countdownRemaining);
        break;
    case Phase::centering:
        puck.content = symbol("scope", 18, false, ThemeColor::secondaryText);
        break;
    case Phase::moving:
        puck.content = symbol(state.currentExercise().symbol, 18, false, ThemeColor::primaryText);
        break;
    case Phase::holding:
        // Unlike the countdown, these digits sit on a puck without the gradient, so they name a
        // colour.
        puck.content = {PuckContent::Kind::number, std::to_string(seconds), 20, true, true, ThemeColor::accent};
        puck.label = text("player.phase.hold") + " " + std::to_string(seconds);
        break;
    case Phase::done:
        puck.content = symbol("checkmark", 22, true, std::nullopt);
        break;
    case Phase::waitingForAirPods:
        puck.content = symbol("airpods", 18, false, ThemeColor::secondaryText);
        break;
    case Phase::paused:
        puck.content = symbol("pause.fill", 18, false, ThemeColor::secondaryText);
        break;
    case Phase::finished:
        // The content stays at Kind::none and the label stays empty.
        break;
    }
    return puck;
}

double PlayerControlValues::progressFill(const PlayerState& state, int index)
{
    // Once finished, all segments are full, whatever exerciseIndex says.
    if (state.phase == Phase::finished || index < state.exerciseIndex)
        return 1;
    if (index > state.exerciseIndex)
        return 0;
    // At least 1, so an exercise without steps does not divide by zero.
    const int steps = std::max(int(state.currentExercise().steps.size()), 1);
    // The current step counts only once it is done: on the second of four steps the segment is at
    // 0.25, and at 0.5 in the done phase.
    const int done = state.stepIndex + (state.phase == Phase::done ? 1 : 0);
    return double(std::clamp(done, 0, steps)) / steps;
}

std::string PlayerControlValues::progressLabel(const PlayerState& state)
{
    return platform::Bundle::main().localizedFormat(
        "player.progress %lld %lld", {std::int64_t(state.repsDone), std::int64_t(state.routine->stepCount())});
}

std::array<PlayerControlValues::RoundControl, 3> PlayerControlValues::controls(const PlayerState& state)
{
    const bool paused = state.phase == Phase::paused;
    RoundControl voice;
    voice.identifier = "player.voice";
    voice.symbol = state.voiceOn ? "speaker.wave.2.fill" : "speaker.slash.fill";
    voice.caption = text("player.voice");
    // The tooltip names the opposite of the current state, while the value below names the state
    // itself.
    voice.tooltip = text(state.voiceOn ? "player.voice.off" : "player.voice.on");
    voice.value = text(state.voiceOn ? "common.on" : "common.off");

    RoundControl pause;
    pause.identifier = "player.pause";
    pause.symbol = paused ? "play.fill" : "pause.fill";
    pause.caption = text(paused ? "player.resume" : "player.pause");
    pause.size = 52;
    pause.prominent = true;

    RoundControl skip;
    skip.identifier = "player.skip";
    skip.symbol = "forward.end.fill";
    // During the countdown the same button keeps its identifier but gets a different caption.
    skip.caption = text(state.phase == Phase::countdown ? "player.countdown.skip" : "player.skip");
    return {voice, pause, skip};
}

} // namespace nulva
