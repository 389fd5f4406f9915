#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"
#include "posture/DayLog.h"

namespace nulva {

// The JSON coding of a day file: one compact UTF-8 object with sorted keys, no trailing
// newline. Reading is strict about types: anything it cannot take whole is an error, so the
// caller sets the file aside instead of reading half of it.
class DayFile {
public:
    // Fails (with a reason in error) on a number that is not finite, a date outside the years
    // 0000 ... 9999 or text that is not UTF-8.
    static std::optional<std::string> encode(const DayLog& log, std::string* error = nullptr);
    // A file larger than any real day can be (1440 full buckets and many routines are
    // ~150 KB); the caller sets it aside unread.
    static constexpr std::size_t maxBytes = 4 * 1024 * 1024;

    // Minutes a readable file held that the day leaves out.
    struct Dropped {
        // Keys that name no minute of the day (see DayLog::minuteOfKey), skipped unread.
        std::size_t strayMinutes = 0;
        // Keys of buckets no minute can hold: a negative count, or more than 60 seconds.
        std::vector<std::string> impossibleMinutes;
    };

    // The "day" is taken as written; comparing it with the file's name is the caller's job.
    // Minutes whose key names no minute are dropped as they are read, whatever they hold, and
    // a well-typed bucket no minute can hold is dropped alone: the rest of the day is kept,
    // and a file of made-up keys costs no memory.
    static std::optional<DayLog> decode(std::string_view bytes, std::string* error = nullptr,
                                        Dropped* dropped = nullptr);
};

} // namespace nulva
