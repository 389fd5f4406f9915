#pragma once

#include <optional>
#include <string>

#include "exercises/HeadStage.h"
#include "exercises/PlayerState.h"
#include "ui/style/ThemeColor.h"

namespace nulva {

// What the finished routine's page shows: the celebrating head, the summary line and the
// card of the neck load before and after. Texts in the interface language.
class FinishedValues {
public:
    struct LoadCard {
        std::string before;
        std::string after;
        ThemeColor beforeColor = ThemeColor::loadFresh;
        ThemeColor afterColor = ThemeColor::loadFresh;
        // What assistive technology reads for the whole card.
        std::string label;

        bool operator==(const LoadCard&) const = default;
    };

    // The least fall of the load that the card shows.
    static constexpr double shownFall = 0.01;

    FinishedValues() = delete;

    // A short nod at three-quarter view.
    static HeadStage celebrationStage();
    // Whole minutes, or hours and minutes from an hour on, in short units; under 61 s as a
    // minute.
    static std::string activeTime(double elapsed);
    static std::string summary(const PlayerState& state);
    // Only when the load fell by at least 0.01: each load as a percent of at most 100 %, in
    // the colour of its own band.
    static std::optional<LoadCard> loadCard(double before, std::optional<double> after);
    static ThemeColor bandColor(double load);
};

} // namespace nulva
