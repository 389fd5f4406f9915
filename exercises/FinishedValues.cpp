/*
 * Turns a finished run's numbers into what the closing page draws: a nodding head, a line with
 * count and time, and a load card that is withheld unless the fall is worth showing. Nothing is
 * kept between calls.
 */
#include "exercises/FinishedValues.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Bundle.h"
#include "posture/NeckLoad.h"
#include "ui/style/Formatting.h"
#include "ui/style/LoadBandRole.h"

namespace nulva {

namespace {

// Loads come from sums of doubles: a fall of 0.01 may come out a hair under it.
constexpr double fallSlack = 1e-9;
constexpr double shortestShown = 60;

} // namespace

HeadStage FinishedValues::celebrationStage()
{
    HeadStage stage;
    stage.camera = HeadCamera::threeQuarter;
    stage.backdrop = HeadBackdrop::elevated;
    stage.smoothing = 0.08;
    HeadPose nod;
    nod.pitch = -9;
    stage.demo = std::vector<CoachMove>{CoachMove{nod, 0.45, 0.1}, CoachMove{HeadPose::zero(), 0.5, 1.6}};
    return stage;
}

std::string FinishedValues::activeTime(double elapsed)
{
    // Non-finite and negative times become 0, the rest lose their fraction. Whatever is then below
    // 61 is raised to 60, so 0 and 60.9 both read as one minute.
    const double whole = std::isfinite(elapsed) ? std::max(std::trunc(elapsed), 0.0) : 0;
    return formatDuration(whole < 61 ? shortestShown : whole);
}

std::string FinishedValues::summary(const PlayerState& state)
{
    return platform::Bundle::main().localizedFormat(
        "player.finished.moves %lld %@", {std::int64_t(state.exercisesFinished), activeTime(state.elapsed)});
}

ThemeColor FinishedValues::bandColor(double load)
{
    return loadBandRole(NeckLoad::band(load));
}

std::optional<FinishedValues::LoadCard> FinishedValues::loadCard(double before, std::optional<double> after)
{
    // A load that rose gives a negative difference and so no card, just like a missing or
    // non-finite one.
    if (!after || !std::isfinite(before) || !std::isfinite(*after) || before - *after < shownFall - fallSlack)
        return std::nullopt;
    LoadCard card;
    // The cap is for the text alone: a load of 1.2 is written as 100 %, while its colour comes
    // from the uncapped value.
    card.before = formatPercent(std::min(before, 1.0));
    card.after = formatPercent(std::min(*after, 1.0));
    card.beforeColor = bandColor(before);
    card.afterColor = bandColor(*after);
    card.label = platform::Bundle::main().localizedFormat("player.finished.load %@ %@", {card.before, card.after});
    return card;
}

} // namespace nulva
