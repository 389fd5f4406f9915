/*
 * Turns the day's minute buckets into a strip of coloured spans and maps positions on that strip
 * back to minutes and dates. The start minute is found first, the minutes from there to now are
 * divided by one integer expression, and each span takes the state that dominates its seconds.
 * Drawing and hovering agree only while they use the same start, count and now, because the span
 * borders are computed afresh on each call.
 */
#include "ui/style/DayTimelineMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/foundation/SaturatingAdd.h"
#include "ui/style/MinuteKey.h"

namespace nulva {

namespace {

constexpr int lastMinute = MinuteKey::minutesPerDay - 1;

int clampedMinute(int minute)
{
    return std::clamp(minute, 0, lastMinute);
}

bool hasCountedSecond(const MinuteBucket& bucket)
{
    const std::int64_t sum = platform::saturatingAdd(platform::saturatingAdd(bucket.upright, bucket.drifting), bucket.slouching);
    return sum >= 1;
}

// span ≥ 1, count in 1 ... span: start + ⌊index × span / count⌋, exactly.
int spanStart(int start, int span, int count, int index)
{
    // The product is formed in 64 bits before dividing, so it cannot overflow int. From 480 with
    // 121 minutes in 4 spans, the starts are 480, 510, 540 and 570, and index 4 gives the end,
    // 601.
    return start + int(std::int64_t(index) * span / count);
}

} // namespace

int DayTimelineMath::startMinute(const Minutes& minutes, int now)
{
    now = clampedMinute(now);
    std::optional<int> first;
    // The map is ordered as text, where "1000" comes before "435", so every key is visited to find
    // the smallest minute.
    for (const auto& [key, bucket] : minutes) {
        if (!hasCountedSecond(bucket))
            continue;
        if (const std::optional<int> minute = MinuteKey::parse(key))
            first = std::min(first.value_or(*minute), *minute);
    }
    // At now 600 the strip starts at 480 or earlier: a first counted minute of 540 gives 480, one
    // of 435 gives 435.
    return std::min(first.value_or(now), std::max(now - 120, 0));
}

std::vector<std::optional<TrackedState>> DayTimelineMath::segments(const Minutes& minutes, int count, int now)
{
    now = clampedMinute(now);
    const int start = startMinute(minutes, now);
    const int span = std::max(now - start + 1, 1);
    // No more spans than minutes, so each span covers at least one whole minute.
    const int spans = std::clamp(count, 1, span);

    // Each minute is looked up by its own decimal text, as the writer keys it; one pass over
    // the map instead of a look-up per minute.
    std::array<const MinuteBucket*, MinuteKey::minutesPerDay> byMinute{};
    for (const auto& [key, bucket] : minutes) {
        const std::optional<int> minute = MinuteKey::parse(key);
        // "+435" and "435" name the same minute; taking just the canonical key leaves one bucket
        // per slot. The pointers refer to the caller's map and are used only during this call.
        if (minute && MinuteKey::isCanonical(key, *minute))
            byMinute[std::size_t(*minute)] = &bucket;
    }

    std::vector<std::optional<TrackedState>> states;
    states.reserve(std::size_t(spans));
    for (int i = 0; i < spans; ++i) {
        const int lo = spanStart(start, span, spans, i);
        // A span ends where the next one starts, so the strip has neither gaps nor overlaps.
        const int hi = std::max(spanStart(start, span, spans, i + 1), lo + 1);
        std::int64_t upright = 0;
        std::int64_t drifting = 0;
        std::int64_t slouching = 0;
        for (int minute = lo; minute < hi && minute <= lastMinute; ++minute) {
            if (const MinuteBucket* bucket = byMinute[std::size_t(minute)]) {
                upright = platform::saturatingAdd(upright, bucket->upright);
                drifting = platform::saturatingAdd(drifting, bucket->drifting);
                slouching = platform::saturatingAdd(slouching, bucket->slouching);
            }
        }
        // The order of these tests settles ties: 30 upright, 30 drifting and 30 slouching seconds
        // give slouching, while 30, 30 and 0 fall through to upright.
        if (platform::saturatingAdd(platform::saturatingAdd(upright, drifting), slouching) < 1)
            states.emplace_back(std::nullopt);
        else if (slouching >= std::max(upright, drifting))
            states.emplace_back(TrackedState::slouching);
        else if (drifting > upright)
            states.emplace_back(TrackedState::drifting);
        else
            states.emplace_back(TrackedState::upright);
    }
    return states;
}

int DayTimelineMath::spanFirstMinute(int index, int count, int start, int now)
{
    now = clampedMinute(now);
    start = std::clamp(start, 0, now);
    const int span = std::max(now - start + 1, 1);
    const int spans = std::clamp(count, 1, span);
    // An index equal to the span count is allowed and gives now + 1, the exclusive end of the last
    // span.
    return spanStart(start, span, spans, std::clamp(index, 0, spans));
}

std::optional<int> DayTimelineMath::hoveredIndex(double x, double width, int count)
{
    if (count < 1)
        return std::nullopt;
    // A span counts as at least 1 wide, which also avoids dividing by zero in an empty strip.
    const double spanWidth = std::max(width / count, 1.0);
    const double position = x / spanWidth;
    if (std::isnan(position))
        return std::nullopt;
    // Both ends are handled before the cast, since converting a double outside int's range is
    // undefined. At x 50 in a width of 120 with 4 spans, the position is 1.67 and the index 1.
    if (position <= 0)
        return 0;
    if (position >= count)
        return count - 1;
    return int(position);
}

platform::Date DayTimelineMath::dateForMinute(int minute, platform::Date now, const platform::Calendar& calendar)
{
    if (minute < 0 || !std::isfinite(now.timeIntervalSince1970()))
        return now;
    platform::DateComponents parts = calendar.components(now);
    // The modulo keeps the hour within the day, so minute 1440 becomes 0:00 of the same day.
    parts.hour = (minute / 60) % 24;
    parts.minute = minute % 60;
    parts.second = 0;
    return calendar.date(parts, platform::SkippedTime::nextValid).value_or(now);
}

} // namespace nulva
