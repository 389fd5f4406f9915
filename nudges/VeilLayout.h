#pragma once

namespace nulva {

// Where the veil's parts sit on a screen for a coverage, in window coordinates (origin top
// left, y down). The curtain is as large as the screen and slides up from below it: it moves
// and never stretches.
class VeilLayout {
public:
    VeilLayout() = delete;

    // The red line along the curtain's top edge.
    static constexpr double edgeHeight = 3;
    // The hint's top sits this far below the curtain's top edge...
    static constexpr double hintGap = 28;
    // ...and its bottom never lower than this above the screen's bottom.
    static constexpr double hintFloor = 24;
    // The hint shows only above this coverage.
    static constexpr double hintCoverage = 0.12;

    // The curtain's top edge: the screen's bottom at 0, its top at 1.
    static double curtainTop(double height, double coverage);
    // The hint's top edge.
    static double hintTop(double height, double coverage, double hintHeight);
    // Centred.
    static double hintLeft(double width, double hintWidth);
    // 1 above hintCoverage, else 0.
    static double hintOpacity(double coverage);
};

} // namespace nulva
