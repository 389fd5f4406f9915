/*
 * Chooses the badge, with usable progress ahead of the due flag, and compares two badges.
 */
#include "app/statusitem/StatusBadgeMode.h"

#include <cmath>

namespace nulva {

StatusBadgeMode StatusBadgeMode::forState(std::optional<double> exerciseProgress, bool exerciseDue)
{
    if (exerciseProgress && std::isfinite(*exerciseProgress))
        return progressOf(*exerciseProgress);
    return exerciseDue ? due() : hidden();
}

bool StatusBadgeMode::operator==(const StatusBadgeMode& other) const
{
    if (kind != other.kind)
        return false;
    // Two hidden or two due badges are equal whatever number they hold.
    return kind != Kind::progress || progress == other.progress;
}

} // namespace nulva
