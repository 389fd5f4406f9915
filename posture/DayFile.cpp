/*
 * Turns a day log into compact JSON text and back. Encoding builds the JSON tree member by member
 * and gives up with a reason at the first value the format cannot carry. Decoding parses under
 * size and depth limits while a filter skips stray minute keys, then walks the tree with small
 * readers that carry the dotted path of the value they look at. A reader that meets a bad value
 * throws, and decode() turns the exception into an empty result plus a reason, so a half-read day
 * never gets out.
 */
#include "posture/DayFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/IsoDate.h"
#include "platform/foundation/JsonDepth.h"
#include "platform/foundation/StringFormat.h"

namespace nulva {

namespace {

using Json = nlohmann::json;

// Why a file cannot be read; caught in decode().
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Never returns, so a reader that yields a value can end on it without a return of its own. The
// text is path, colon, reason: "routines.0.seconds: expected an integer".
[[noreturn]] void fail(const std::string& where, const char* what)
{
    throw DecodeError(where + ": " + what);
}

// Counts are JSON integers. nlohmann keeps non-negative ones unsigned and reads a number with a
// fraction, an exponent or more than 64 bits as a float: "3.0" is refused like "3.5", so a
// rounded value is never taken for a count.
std::int64_t readCount(const Json& value, const std::string& where)
{
    // Tested before the type checks, so that an overflowing literal is reported as out of range
    // and not as a wrong type.
    if (platform::isJsonOverflow(value))
        fail(where, "integer out of range");
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // 9223372036854775807 still fits; one more would turn negative in the cast below.
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            fail(where, "integer out of range");
        return static_cast<std::int64_t>(number);
    }
    // Only negative integers get this far: is_number_integer() also holds for unsigned values, but
    // those returned or failed above.
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float())
        fail(where, "not a 64-bit integer");
    fail(where, "expected an integer");
}

double readNumber(const Json& value, const std::string& where)
{
    // A literal too large for a double (1e400) reads as the parser's overflow marker.
    if (platform::isJsonOverflow(value))
        fail(where, "number out of range");
    // Integers pass too: a stored 3 reads as 3.0, unlike in readCount(), where 3.0 is refused.
    if (!value.is_number())
        fail(where, "expected a number");
    return value.get<double>();
}

// An explicit null counts as absent. The pointer leads into the object and is good only as long as
// the tree lives unchanged.
const Json* member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

const Json& required(const Json& object, const char* key, const std::string& where)
{
    const Json* value = member(object, key);
    if (!value)
        fail(where.empty() ? std::string(key) : where + "." + key, "missing");
    return *value;
}

// At the root the path is empty, and the key stands alone without a leading dot.
std::string path(const std::string& where, const char* key)
{
    return where.empty() ? std::string(key) : where + "." + key;
}

// Each member may be absent and then keeps the default of MinuteBucket, but one of the wrong type
// fails the whole file. Ranges are not judged here; isPossible() does that afterwards.
MinuteBucket readBucket(const Json& object, const std::string& where)
{
    if (!object.is_object())
        fail(where, "expected an object");
    MinuteBucket bucket;
    if (const Json* value = member(object, "upright"))
        bucket.upright = readCount(*value, path(where, "upright"));
    if (const Json* value = member(object, "drifting"))
        bucket.drifting = readCount(*value, path(where, "drifting"));
    if (const Json* value = member(object, "slouching"))
        bucket.slouching = readCount(*value, path(where, "slouching"));
    if (const Json* value = member(object, "dropSum"))
        bucket.dropSum = readNumber(*value, path(where, "dropSum"));
    if (const Json* value = member(object, "peakLoad"))
        bucket.peakLoad = readNumber(*value, path(where, "peakLoad"));
    return bucket;
}

// A minute counts at most 60 seconds, none of them negative. Checked one count at a time, so
// that no sum of file values can overflow.
bool isPossible(const MinuteBucket& bucket)
{
    constexpr std::int64_t minute = 60;
    // The order matters: each subtraction is reached only once the counts it uses are known to lie
    // within the minute. With 40 upright and 15 drifting, 5 slouching passes and 6 does not.
    return bucket.upright >= 0 && bucket.drifting >= 0 && bucket.slouching >= 0 && bucket.upright <= minute
        && bucket.drifting <= minute - bucket.upright && bucket.slouching <= minute - bucket.upright - bucket.drifting;
}

RoutineRecord readRoutine(const Json& object, const std::string& where)
{
    if (!object.is_object())
        fail(where, "expected an object");
    RoutineRecord record;
    const Json& id = required(object, "routineID", where);
    if (!id.is_string())
        fail(path(where, "routineID"), "expected a string");
    record.routineID = id.get<std::string>();
    const Json& started = required(object, "startedAt", where);
    if (!started.is_string())
        fail(path(where, "startedAt"), "expected a date string");
    // get_ref() avoids a copy and relies on the string check above: on another type it throws
    // nlohmann's own exception, which decode() does not catch.
    const auto date = platform::IsoDate::parse(started.get_ref<const std::string&>());
    if (!date)
        fail(path(where, "startedAt"), "not an RFC 3339 date");
    record.startedAt = *date;
    record.seconds = readCount(required(object, "seconds", where), path(where, "seconds"));
    record.repsDone = readCount(required(object, "repsDone", where), path(where, "repsDone"));
    record.repsTotal = readCount(required(object, "repsTotal", where), path(where, "repsTotal"));
    if (const Json* value = member(object, "exercises"))
        record.exercises = readCount(*value, path(where, "exercises"));
    if (const Json* value = member(object, "loadBefore"))
        record.loadBefore = readNumber(*value, path(where, "loadBefore"));
    if (const Json* value = member(object, "loadAfter"))
        record.loadAfter = readNumber(*value, path(where, "loadAfter"));
    return record;
}

// Fills the list of impossible keys as it goes, so after a throw the list may be partly filled;
// decode() empties it then.
DayLog readDayLog(const Json& root, std::vector<std::string>& impossible)
{
    if (!root.is_object())
        fail("day file", "expected an object");
    DayLog log;

    const Json& day = required(root, "day", {});
    if (!day.is_string())
        fail("day", "expected a string");
    log.day = day.get<std::string>();

    const Json& minutes = required(root, "minutes", {});
    if (!minutes.is_object())
        fail("minutes", "expected an object");
    for (const auto& [key, value] : minutes.items()) {
        // A wrongly typed bucket throws here and costs the whole file; a well-typed one with
        // impossible counts costs only itself.
        const MinuteBucket bucket = readBucket(value, "minutes." + key);
        if (isPossible(bucket))
            log.minutes.emplace(key, bucket);
        else
            impossible.push_back(key);
    }

    log.slouchEpisodes = readCount(required(root, "slouchEpisodes", {}), "slouchEpisodes");

    const Json& routines = required(root, "routines", {});
    if (!routines.is_array())
        fail("routines", "expected an array");
    for (std::size_t i = 0; i < routines.size(); ++i)
        log.routines.push_back(readRoutine(routines[i], "routines." + std::to_string(i)));
    return log;
}

bool isWritable(double number)
{
    // JSON has no NaN or infinity.
    return std::isfinite(number);
}

} // namespace

std::optional<std::string> DayFile::encode(const DayLog& log, std::string* error)
{
    // The error pointer may be null; the reason is then dropped and the caller sees only the empty
    // result.
    auto refuse = [error](std::string reason) -> std::optional<std::string> {
        if (error)
            *error = std::move(reason);
        return std::nullopt;
    };

    Json minutes = Json::object();
    for (const auto& [key, bucket] : log.minutes) {
        // Checked while the key is at hand, so the reason can name the minute.
        if (!isWritable(bucket.dropSum) || !isWritable(bucket.peakLoad))
            return refuse("minutes." + key + ": number not finite");
        minutes[key] = Json{
            {"drifting", bucket.drifting},
            {"dropSum", bucket.dropSum},
            {"peakLoad", bucket.peakLoad},
            {"slouching", bucket.slouching},
            {"upright", bucket.upright},
        };
    }

    Json routines = Json::array();
    for (std::size_t i = 0; i < log.routines.size(); ++i) {
        const RoutineRecord& record = log.routines[i];
        const std::string where = "routines." + std::to_string(i);
        const auto startedAt = platform::IsoDate::format(record.startedAt);
        if (!startedAt)
            return refuse(where + ".startedAt: date cannot be written");
        Json object = Json{
            {"routineID", record.routineID},
            {"startedAt", *startedAt},
            {"seconds", record.seconds},
            {"repsDone", record.repsDone},
            {"repsTotal", record.repsTotal},
        };
        // An unset optional is left out rather than written as null; decoding finds no member and
        // leaves it unset again.
        if (record.exercises)
            object["exercises"] = *record.exercises;
        if (record.loadBefore) {
            if (!isWritable(*record.loadBefore))
                return refuse(where + ".loadBefore: number not finite");
            object["loadBefore"] = *record.loadBefore;
        }
        if (record.loadAfter) {
            if (!isWritable(*record.loadAfter))
                return refuse(where + ".loadAfter: number not finite");
            object["loadAfter"] = *record.loadAfter;
        }
        routines.push_back(std::move(object));
    }

    Json root = Json::object();
    root["day"] = log.day;
    root["minutes"] = std::move(minutes);
    root["routines"] = std::move(routines);
    root["slouchEpisodes"] = log.slouchEpisodes;

    // Objects are std::map: the keys come out sorted.
    return platform::writeJson(root, platform::JsonLayout::compact, platform::InvalidUtf8::refuse, error);
}

std::optional<DayLog> DayFile::decode(std::string_view bytes, std::string* error, Dropped* dropped)
{
    Dropped ignored;
    // Lets the code below record drops without testing for null. The reset that follows keeps
    // counts from an earlier call out of this one.
    Dropped& out = dropped ? *dropped : ignored;
    out = Dropped{};
    // A member of "minutes" whose key names no minute is skipped as it is read: a file of
    // made-up keys is never held in memory.
    const auto stray = [&out](const std::vector<std::string>& keys) {
        // Two keys mean a direct member of "minutes"; deeper or shallower paths are kept for the
        // readers to judge.
        const bool skip = keys.size() == 2 && keys[0] == "minutes" && !DayLog::minuteOfKey(keys[1]);
        out.strayMinutes += skip ? 1 : 0;
        return skip;
    };
    // Stray minutes are gone before the readers run, so a wrongly typed value under such a key
    // cannot fail the file.
    const platform::JsonParse parsed = platform::parseJsonDocument(bytes, {maxBytes, platform::maxJsonDepth}, stray);
    if (!parsed) {
        if (error)
            *error = parsed.error;
        return std::nullopt;
    }
    // Only DecodeError is caught, which is why the readers test a value's type before they take it
    // out.
    try {
        return readDayLog(parsed.value, out.impossibleMinutes);
    } catch (const DecodeError& decodeError) {
        // With no day returned, a list of minutes left out of it would mislead the caller.
        out.impossibleMinutes.clear();
        if (error)
            *error = decodeError.what();
        return std::nullopt;
    }
}

} // namespace nulva
