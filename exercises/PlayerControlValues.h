#pragma once

#include <array>
#include <optional>
#include <string>

#include "exercises/PlayerState.h"
#include "ui/style/ThemeColor.h"

namespace nulva {

// What the player's small parts show: the status puck, the progress bar and the three round
// controls. Texts in the interface language.
class PlayerControlValues {
public:
    using Phase = ExerciseSession::Phase;

    // The puck's centre.
    struct PuckContent {
        enum class Kind {
            none,
            number,
            symbol,
        };
        Kind kind = Kind::none;
        // The digits, or the symbol's name.
        std::string text;
        double size = 0;
        // Bold, else semibold.
        bool bold = false;
        // Digits drawn each in a cell of the widest one's width.
        bool monospacedDigits = false;
        // None: the ink drawn on the brand gradient.
        std::optional<ThemeColor> color;

        bool operator==(const PuckContent&) const = default;
    };

    struct Puck {
        // Filled with the brand gradient, else the raised surface.
        bool gradient = false;
        // The hold ring and its arc (holdProgress of the circle).
        bool ring = false;
        PuckContent content;
        std::string label;
        std::string identifier;

        bool operator==(const Puck&) const = default;
    };

    struct RoundControl {
        std::string identifier;
        std::string symbol;
        std::string caption;
        int size = 38;
        bool prominent = false;
        // The voice button's: what a click does, and its state.
        std::string tooltip;
        std::string value;
    };

    PlayerControlValues() = delete;

    // Whole seconds left of a hold of hold seconds at progress (0 ... 1), at least 1. A
    // progress a hair short of a whole second, as differences of uptimes give, counts as
    // that second.
    static int secondsLeft(double progress, double hold);
    static Puck puck(const PlayerState& state);
    // How full segment index of the progress bar is (0 ... 1).
    static double progressFill(const PlayerState& state, int index);
    static std::string progressLabel(const PlayerState& state);
    // Voice, pause or resume, skip.
    static std::array<RoundControl, 3> controls(const PlayerState& state);
};

} // namespace nulva
