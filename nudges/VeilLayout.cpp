/*
 * Turns a coverage into positions for the curtain and its hint.
 */
#include "nudges/VeilLayout.h"

#include <algorithm>

namespace nulva {

double VeilLayout::curtainTop(double height, double coverage)
{
    return height * (1.0 - coverage);
}

double VeilLayout::hintTop(double height, double coverage, double hintHeight)
{
    // Height 1000, coverage 0.5 and a 40 high hint give 432, so the hint's top is 528, 28 below
    // the curtain's edge.
    const double bottomAboveScreenBottom = std::max(hintFloor, height * coverage - hintHeight - hintGap);
    return height - bottomAboveScreenBottom - hintHeight;
}

double VeilLayout::hintLeft(double width, double hintWidth)
{
    return (width - hintWidth) / 2.0;
}

double VeilLayout::hintOpacity(double coverage)
{
    return coverage > hintCoverage ? 1.0 : 0.0;
}

} // namespace nulva
