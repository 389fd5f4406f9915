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

[[noreturn]] void fail(const std::string& where, const char* what)
{
    throw DecodeError(where + ": " + what);
}

// Counts are JSON integers. nlohmann keeps non-negative ones unsigned and reads a number with a
// fraction, an exponent or more than 64 bits as a float: "3.0" is refused like "3.5", so a
// rounded value is never taken for a count.
std::int64_t readCount(const Json& value, const std::string& where)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            fail(where, "integer out of range");
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float())
        fail(where, "not a 64-bit integer");
    fail(where, "expected an integer");
}

double readNumber(const Json& value, const std::string& where)
{
    if (!value.is_number())
        fail(where, "expected a number");
    const double number = value.get<double>();
    // A literal too large for a double parses as infinity.
    if (!std::isfinite(number))
        fail(where, "number out of range");
    return number;
}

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

std::string path(const std::string& where, const char* key)
{
    return where.empty() ? std::string(key) : where + "." + key;
}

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

// Builds the document as the plain parser would, but skips the members of "minutes" whose key
// names no minute as it reads them: a file of made-up keys is never held in memory.
class MinutesFilter {
public:
    Json root;
    std::size_t stray = 0;
    bool tooDeep = false;

    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(Json::number_integer_t v) { return value(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(v); }
    bool number_float(Json::number_float_t v, const std::string&) { return value(v); }
    bool string(std::string& v) { return value(std::move(v)); }
    bool binary(Json::binary_t& v) { return value(std::move(v)); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& name)
    {
        if (m_skipDepth > 0)
            return true;
        // The day's own members sit at depth 1, the minutes' keys at depth 2.
        if (m_open.size() == 1)
            m_member = name;
        if (m_open.size() == 2 && m_member == "minutes" && m_open.back()->is_object() && !DayLog::minuteOfKey(name)) {
            ++stray;
            m_skipNext = true;
            return true;
        }
        m_key = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    template<typename Value>
    bool value(Value&& v)
    {
        if (m_skipDepth > 0)
            return true;
        if (m_skipNext) {
            m_skipNext = false;
            return true;
        }
        place(Json(std::forward<Value>(v)));
        return true;
    }

    bool open(Json container)
    {
        // Deeper than any day: refused before the tree grows (a 3 MB file of brackets left
        // 154 MB behind), skipped parts counted too.
        if (m_open.size() + m_skipDepth >= platform::maxJsonDepth) {
            tooDeep = true;
            return false;
        }
        if (m_skipDepth > 0 || m_skipNext) {
            m_skipNext = false;
            ++m_skipDepth;
            return true;
        }
        m_open.push_back(place(std::move(container)));
        return true;
    }

    bool close()
    {
        if (m_skipDepth > 0)
            --m_skipDepth;
        else
            m_open.pop_back();
        return true;
    }

    // The containers being filled stay put: a parent takes no other child until this one closes.
    Json* place(Json v)
    {
        if (m_open.empty()) {
            root = std::move(v);
            return &root;
        }
        Json& parent = *m_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        return &(parent[m_key] = std::move(v));
    }

    std::vector<Json*> m_open;
    std::string m_member;
    std::string m_key;
    std::size_t m_skipDepth = 0;
    bool m_skipNext = false;
};

bool isWritable(double number)
{
    // JSON has no NaN or infinity.
    return std::isfinite(number);
}

} // namespace

std::optional<std::string> DayFile::encode(const DayLog& log, std::string* error)
{
    auto refuse = [error](std::string reason) -> std::optional<std::string> {
        if (error)
            *error = std::move(reason);
        return std::nullopt;
    };

    Json minutes = Json::object();
    for (const auto& [key, bucket] : log.minutes) {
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

    try {
        // Objects are std::map: the keys come out sorted.
        return root.dump(-1, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception& exception) {
        return refuse(exception.what());
    }
}

std::optional<DayLog> DayFile::decode(std::string_view bytes, std::string* error, Dropped* dropped)
{
    MinutesFilter filter;
    const bool parsed = Json::sax_parse(bytes, &filter);
    Dropped ignored;
    Dropped& out = dropped ? *dropped : ignored;
    out = Dropped{filter.stray, {}};
    if (!parsed) {
        if (error)
            *error = filter.tooDeep ? platform::strprintf("nested deeper than %zu", platform::maxJsonDepth)
                                    : std::string("not valid JSON");
        return std::nullopt;
    }
    try {
        return readDayLog(filter.root, out.impossibleMinutes);
    } catch (const DecodeError& decodeError) {
        out.impossibleMinutes.clear();
        if (error)
            *error = decodeError.what();
        return std::nullopt;
    }
}

} // namespace nulva
