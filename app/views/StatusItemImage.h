#pragma once

#include <optional>
#include <string>

#include "app/statusitem/StatusBadgeMode.h"
#include "app/statusitem/StatusValueChip.h"
#include "platform/scene/Image.h"

namespace nulva {

// The tray picture drawn with Qt at the head's scale: the head at the origin, the value on a
// mint pill 3 points to its right (the picture widens by that much), and the badge on the
// head's top right corner, inside its square, so that a host that squeezes the picture into a
// square slot keeps the mark. Needs a QGuiApplication for the value's font.
namespace StatusItemImage {

// Points.
inline constexpr double chipGap = 3;
inline constexpr double chipHeight = 18;
inline constexpr int chipFontSize = 12;
inline constexpr double chipPadding = 5;
inline constexpr double badgeSide = 10;

// Points: the width of widest in the value's font, rounded up, plus the padding on both sides;
// the same whatever the value shown, so that the pill keeps its size while the value changes.
double chipWidth(const std::string& widest);

// head is square at scale pixels per point; the result has its height and scale, and is as wide
// as the head and the pill beside it.
platform::Image compose(const platform::Image& head, double scale, const std::optional<StatusValueChip>& chip,
                        const StatusBadgeMode& badge);

} // namespace StatusItemImage

} // namespace nulva
