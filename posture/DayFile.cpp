#include "posture/DayFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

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

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t daysFromCivil(std::int64_t year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

constexpr Civil civilFromDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    return Civil{yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The instants a four-digit year can write.
constexpr std::int64_t firstWritableSecond = daysFromCivil(0, 1, 1) * 86400;
constexpr std::int64_t lastWritableSecond = daysFromCivil(9999, 12, 31) * 86400 + 86399;

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

// Digits at text[at, at + count); -1 when any is not a digit.
int digits(std::string_view text, std::size_t at, std::size_t count)
{
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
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
    const auto date = DayFile::parseDate(started.get_ref<const std::string&>());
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

DayLog readDayLog(const Json& root)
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
    for (const auto& [key, value] : minutes.items())
        log.minutes.emplace(key, readBucket(value, "minutes." + key));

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

std::optional<std::string> DayFile::formatDate(platform::Date date)
{
    const double seconds = std::floor(date.timeIntervalSince1970());
    if (!std::isfinite(seconds) || seconds < double(firstWritableSecond) || seconds > double(lastWritableSecond))
        return std::nullopt;
    const auto whole = static_cast<std::int64_t>(seconds);
    std::int64_t days = whole / 86400;
    std::int64_t rest = whole % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const Civil civil = civilFromDays(days);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(civil.year), civil.month,
                  civil.day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return std::string(buffer);
}

std::optional<platform::Date> DayFile::parseDate(std::string_view text)
{
    // yyyy-mm-ddThh:mm:ss then Z or ±hh:mm.
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;

    std::int64_t offset = 0;
    if (text.size() == 20) {
        if (text[19] != 'Z')
            return std::nullopt;
    } else {
        const char sign = text[19];
        if ((sign != '+' && sign != '-') || text[22] != ':')
            return std::nullopt;
        const int offsetHours = digits(text, 20, 2);
        const int offsetMinutes = digits(text, 23, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offset = (sign == '+' ? 1 : -1) * (offsetHours * 3600 + offsetMinutes * 60);
    }

    const std::int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    // What cannot be written back would make every later save of the day fail.
    if (seconds < firstWritableSecond || seconds > lastWritableSecond)
        return std::nullopt;
    return platform::Date(static_cast<double>(seconds));
}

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
        const auto startedAt = formatDate(record.startedAt);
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

std::optional<DayLog> DayFile::decode(std::string_view bytes, std::string* error)
{
    const Json root = Json::parse(bytes, nullptr, false);
    if (root.is_discarded()) {
        if (error)
            *error = "not valid JSON";
        return std::nullopt;
    }
    try {
        return readDayLog(root);
    } catch (const DecodeError& decodeError) {
        if (error)
            *error = decodeError.what();
        return std::nullopt;
    }
}

} // namespace nulva
