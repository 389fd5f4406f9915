/*
 * Derives the player's texts, coach picture, angle dial and footer from a PlayerState snapshot.
 * The session's phase picks most results, and isMeasured splits the cases where head angles matter
 * from those that run by the clock. Exercise and step come through the state's clamped lookups, so
 * the routine has to hold at least one exercise with a step. Nothing is stored here; a new state
 * simply gives new values.
 */
#include "exercises/PlayerValues.h"

#include <cmath>

#include "platform/foundation/Bundle.h"

namespace nulva {

namespace {

std::string localized(const std::string& key)
{
    return platform::Bundle::main().localizedString(key);
}

// A value from outside that is not a number shows as none.
double finite(double value)
{
    return std::isfinite(value) ? value : 0;
}

} // namespace

std::string PlayerValues::phaseText(const PlayerState& state)
{
    switch (state.phase) {
    case Phase::countdown:
        return localized("player.phase.countdown");
    case Phase::centering:
        return localized("player.phase.center");
    case Phase::moving:
        // By the clock nothing is measured: the step's own cue says what to do.
        return state.isMeasured() ? localized("player.phase.align") : localized(state.currentStep().cueKey);
    case Phase::holding:
        return localized("player.phase.hold");
    case Phase::done:
        return localized("player.phase.done");
    case Phase::waitingForAirPods:
        return localized("player.phase.airpods");
    case Phase::paused:
        return localized("player.phase.paused");
    case Phase::finished:
        break;
    }
    // A finished session has no phase text.
    return {};
}

PlayerValues::CueTone PlayerValues::cueTone(Phase phase)
{
    switch (phase) {
    case Phase::holding:
    case Phase::done:
        return CueTone::good;
    case Phase::waitingForAirPods:
    case Phase::paused:
        return CueTone::quiet;
    case Phase::countdown:
    case Phase::centering:
    case Phase::moving:
    case Phase::finished:
        break;
    }
    return CueTone::plain;
}

HeadCamera PlayerValues::cameraForExercise(const std::string& exerciseID)
{
    if (exerciseID == "chinTuck" || exerciseID == "lookDownUp")
        return HeadCamera::profile;
    if (exerciseID == "diagonal" || exerciseID == "shoulderRolls")
        return HeadCamera::threeQuarter;
    // An exercise that is not named above is shown from the front.
    return HeadCamera::front;
}

HeadStage PlayerValues::coachStage(const PlayerState& state)
{
    const Exercise& exercise = state.currentExercise();
    const ExerciseStep& step = state.currentStep();
    HeadStage stage;
    stage.camera = cameraForExercise(exercise.id);
    stage.backdrop = HeadBackdrop::elevated;
    stage.smoothing = coachSmoothing;
    // Built only when a phase calls it, since several phases show no demonstration. The side is
    // passed along so the moves can match the one being worked.
    const auto demo = [&] { return step.demoMoves(exercise.demo, state.side); };

    switch (state.phase) {
    case Phase::countdown:
    case Phase::moving:
        stage.demo = demo();
        break;
    case Phase::centering:
    case Phase::done:
        // Other exercises show the neutral head in these phases; shoulder exercises keep their
        // demonstration.
        if (exercise.demo == ExerciseDemo::shoulders)
            stage.demo = demo();
        break;
    case Phase::holding:
        // With measuring on, the picture follows the user's head during a hold; without it, there
        // is no reading to mirror.
        if (!state.isMeasured()) {
            // By the clock the head shows the target; a timed step keeps its demonstration.
            if (const auto target = step.target.pose(state.side))
                stage.pose = *target;
            else
                stage.demo = demo();
        } else {
            // A mirror of the user's head, relative to the step's zero.
            stage.pose.pitch = finite(state.relative.pitch);
            stage.pose.roll = finite(state.relative.roll);
            stage.pose.yaw = finite(state.relative.yaw);
        }
        break;
    case Phase::waitingForAirPods:
        // The idle tint sets this apart from a pause, which is also faded but keeps the default
        // tint.
        stage.tint = HeadTint::idle;
        stage.isFaded = true;
        break;
    case Phase::paused:
        stage.isFaded = true;
        break;
    case Phase::finished:
        break;
    }
    return stage;
}

std::optional<PlayerValues::Dial> PlayerValues::angleDial(const PlayerState& state)
{
    // The dial makes sense only while an angle is being reached or held, so it is absent in the
    // other phases and for timed work.
    if (!state.isMeasured() || (state.phase != Phase::moving && state.phase != Phase::holding))
        return std::nullopt;
    const StepTarget& target = state.currentStep().target;
    const HeadAttitude& relative = state.relative;
    Dial dial;
    dial.isHolding = state.phase == Phase::holding;
    switch (target.kind) {
    case StepTarget::Kind::down:
        dial.axis = AngleDialAxis::nod;
        dial.current = relative.pitch;
        // Pitch is positive with the head up, so a downward target of 20 degrees becomes -20.
        dial.target = -target.angle;
        break;
    case StepTarget::Kind::up:
        dial.axis = AngleDialAxis::nod;
        dial.current = relative.pitch;
        dial.target = target.angle;
        break;
    case StepTarget::Kind::tilt:
        dial.axis = AngleDialAxis::tilt;
        dial.current = relative.roll;
        // The side is +1 or -1: a 30 degree tilt on side -1 gives a target of -30, to be compared
        // with the signed roll.
        dial.target = state.side * target.angle;
        break;
    case StepTarget::Kind::turn:
    case StepTarget::Kind::diagonal:
        // A diagonal shows its turn; its nod follows from it.
        dial.axis = AngleDialAxis::turn;
        dial.current = relative.yaw;
        dial.target = state.side * target.angle;
        break;
    case StepTarget::Kind::level:
    case StepTarget::Kind::timed:
        // These kinds have no single angle to aim for.
        return std::nullopt;
    }
    // Done once after the switch, so it covers whichever axis was picked.
    dial.current = finite(dial.current);
    return dial;
}

const Exercise* PlayerValues::nextExercise(const PlayerState& state)
{
    // Counts from the clamped index, so an exerciseIndex past the end also finds no next exercise.
    // The pointer leads into the routine and is valid only as long as that is.
    const std::size_t next = std::size_t(state.currentIndex()) + 1;
    return next < state.routine->exercises.size() ? &state.routine->exercises[next] : nullptr;
}

std::optional<std::string> PlayerValues::subtitle(const PlayerState& state)
{
    if (state.phase == Phase::finished)
        return std::nullopt;
    // The position shown counts from 1 and stays within the total: index 1 of five exercises gives
    // 2 and 5.
    return platform::Bundle::main().localizedFormat(
        "player.move %lld %lld",
        {std::int64_t(state.currentIndex() + 1), std::int64_t(state.routine->exercises.size())});
}

PlayerValues::Footer PlayerValues::footer(const PlayerState& state)
{
    // Checked before the next exercise, so the disclaimer takes its place during the opening
    // countdown.
    if (state.exerciseIndex == 0 && state.phase == Phase::countdown)
        return {Footer::Kind::disclaimer, localized("player.disclaimer")};
    if (const Exercise* next = nextExercise(state))
        return {Footer::Kind::next, platform::Bundle::main().localizedFormat("player.next %@", {next->title()})};
    // On the last exercise there is nothing to announce, so a default Footer is returned.
    return {};
}

} // namespace nulva
