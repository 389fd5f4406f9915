#pragma once

#include <optional>
#include <string>

#include "app/statusitem/StatusBadgeMode.h"
#include "app/statusitem/StatusValueChip.h"
#include "platform/scene/Image.h"

namespace nulva {

// The tray picture drawn with Qt at the head's scale. A tray never tells the item its slot's
// width (a StatusNotifierItem's host scales whatever it gets into a square, as Qt's XEmbed icon
// does), so the picture stays the head's square: the head fills it, the value lies on a pill
// across the head's lower part, and the badge sits on the top right corner. Needs a
// QGuiApplication for the value's font.
namespace StatusItemImage {

// Points, in the head's 28-point square.
inline constexpr double chipHeight = 12;
inline constexpr double chipPadding = 2.5;
// The value's font shrinks from the largest size until the widest value fits the square.
inline constexpr int chipLargestFont = 11;
inline constexpr int chipSmallestFont = 7;
inline constexpr double badgeSide = 10;

// Points: the pill's font size and width for widest in a square of side points, the same
// whatever the value shown, so that the pill keeps its size while the value changes.
int chipFontSize(const std::string& widest, double side);
double chipWidth(const std::string& widest, double side);

// head is square at scale pixels per point; the result has the same size and scale.
platform::Image compose(const platform::Image& head, double scale, const std::optional<StatusValueChip>& chip,
                        const StatusBadgeMode& badge);

} // namespace StatusItemImage

} // namespace nulva
