#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "posture/MinuteBucket.h"
#include "posture/TrackedState.h"

namespace nulva {

// The maths of the day timeline: which minutes of today the strip shows, how they split into
// equal spans and what each span's state is. The current minute is always passed in (clamped
// to 0 ... 1439), so that the strip, the widget and the tests agree on "now".
class DayTimelineMath {
public:
    DayTimelineMath() = delete;

    using Minutes = std::map<std::string, MinuteBucket>;

    // The first minute shown: the earliest minute with a counted second, but never later than
    // two hours before now (nor before midnight). Keys outside 0 ... 1439 are ignored.
    static int startMinute(const Minutes& minutes, int now);

    // The strip from startMinute to now (included) in count equal spans (clamped to 1 ... the
    // number of minutes), each the state most counted in it: slouching wins a tie with the
    // largest other count, upright a tie with drifting; none (untracked) without a second.
    static std::vector<std::optional<TrackedState>> segments(const Minutes& minutes, int count, int now);

    // The first minute of span index of count: the same whole-number expression segments uses.
    static int spanFirstMinute(int index, int count, int start, int now);

    // The span under x in a strip width wide with count spans, clamped to the strip; none
    // without spans or with a position that is not a number.
    static std::optional<int> hoveredIndex(double x, double width, int count);

    // Today (the day of now in calendar) at minute: a skipped time becomes the first instant
    // after the gap, a repeated one its first occurrence; now when the calendar gives nothing.
    static platform::Date dateForMinute(int minute, platform::Date now, const platform::Calendar& calendar);
};

} // namespace nulva
