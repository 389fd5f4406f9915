#include "exercises/HeadFraming.h"

namespace nulva {

HeadOrbit orbit(HeadFraming framing)
{
    switch (framing) {
    case HeadFraming::figure:
        return {{0, -0.28f, 0}, 8.6f, 0.6f};
    case HeadFraming::head:
        return {{0, 0.38f, 0}, 5.6f, 0.3f};
    }
    return {{0, -0.28f, 0}, 8.6f, 0.6f};
}

} // namespace nulva
