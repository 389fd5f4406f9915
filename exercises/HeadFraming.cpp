#include "exercises/HeadFraming.h"

namespace nulva {

namespace {

// Head and shoulders, looked at from a little above. The look-at point sits at the neck
// rather than the chest, so that the crown keeps air above it in every pose and turn: lower,
// the hair touches the top edge even at rest.
const HeadOrbit figureOrbit{{0, 0, 0}, 8.6f, 0.6f};

} // namespace

HeadOrbit orbit(HeadFraming framing)
{
    switch (framing) {
    case HeadFraming::figure:
        return figureOrbit;
    case HeadFraming::head:
        return {{0, 0.38f, 0}, 5.6f, 0.3f};
    }
    return figureOrbit;
}

} // namespace nulva
