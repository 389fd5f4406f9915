/*
 * Maps a neck-load band to its theme colour; a value outside the four named bands leaves the
 * switch and gets the fresh colour.
 */
#include "ui/style/LoadBandRole.h"

namespace nulva {

ThemeColor loadBandRole(NeckLoad::Band band)
{
    switch (band) {
    case NeckLoad::Band::fresh:
        return ThemeColor::loadFresh;
    case NeckLoad::Band::building:
        return ThemeColor::loadBuilding;
    case NeckLoad::Band::tired:
        return ThemeColor::loadTired;
    case NeckLoad::Band::sore:
        return ThemeColor::loadSore;
    }
    return ThemeColor::loadFresh;
}

} // namespace nulva
