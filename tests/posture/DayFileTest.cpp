/*
 * Pins down how a posture day becomes JSON and back. Small helpers build day texts around one
 * member under test; the decode tests feed these to DayFile::decode and check the value, the error
 * path and the report of dropped minutes, while the encode tests start from DayLog values and
 * compare bytes or read them back. A few tests call DayLog directly for totals and minute keys.
 * The fuzz test at the end joins both directions: it damages good texts and demands that whatever
 * is accepted survives another write and read. The tests share no mutable state, so their order
 * does not matter.
 */
#include <chrono>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "posture/DayFile.h"
#include "posture/DayLog.h"

namespace nulva {
namespace {

using platform::Date;

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

// 2026-12-08T09:05:00Z
constexpr double morning = 1796720700.0;

std::string withTop(const std::string& members)
{
    return "{" + members + "}";
}

// Puts one bucket under key 545, which is 09:05 (9 * 60 + 5), so errors about it start with
// minutes.545. The top-level members stand in sorted order without spaces, as the encoder writes
// them, so the same helper also serves as expected output.
std::string withBucket(const std::string& bucket)
{
    return R"({"day":"2026-12-08","minutes":{"545":)" + bucket + R"(},"routines":[],"slouchEpisodes":0})";
}

// The argument may hold several routines joined by commas; errors then count them from 0, so the
// second is routines.1.
std::string withRoutine(const std::string& routine)
{
    return R"({"day":"2026-12-08","minutes":{},"routines":[)" + routine + R"(],"slouchEpisodes":0})";
}

// The five required members of a routine, then extra.
std::string routine(const std::string& extra = {})
{
    return R"({"routineID":"neckBreak","startedAt":"2026-12-08T09:05:00Z","seconds":300,"repsDone":8,"repsTotal":10)"
        + extra + "}";
}

// A day with known output for the encode tests. Both buckets add up to 60 seconds, the most a
// minute may hold, so the reader would keep them. The spoiling cases further down rely on minute
// 545 and on routine 0 being here.
DayLog sampleDay()
{
    DayLog log = DayLog::empty("2026-12-08");
    log.minutes["545"] = MinuteBucket{40, 15, 5, 123.5, 0.412};
    // A key of four digits beside one of three shows the sort order: keys compare as text, so 1439
    // is written before 545.
    log.minutes["1439"] = MinuteBucket{0, 0, 60, 1500.25, 0.9};
    log.slouchEpisodes = 2;
    RoutineRecord record;
    record.routineID = "neckBreak";
    record.startedAt = Date(morning);
    record.seconds = 300;
    record.repsDone = 8;
    record.repsTotal = 10;
    record.exercises = 4;
    // loadAfter is deliberately left unset while loadBefore is set, so the expected text shows
    // that an absent optional is left out and not written as null.
    record.loadBefore = 0.7;
    log.routines.push_back(record);
    return log;
}

TEST(DayFileEncode, WritesCompactSortedJsonWithoutAbsentMembersOrNewline)
{
    const auto bytes = DayFile::encode(sampleDay());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes,
              R"({"day":"2026-12-08","minutes":{"1439":{"drifting":0,"dropSum":1500.25,"peakLoad":0.9,"slouching":60,"upright":0},)"
              R"("545":{"drifting":15,"dropSum":123.5,"peakLoad":0.412,"slouching":5,"upright":40}},)"
              R"("routines":[{"exercises":4,"loadBefore":0.7,"repsDone":8,"repsTotal":10,"routineID":"neckBreak",)"
              R"("seconds":300,"startedAt":"2026-12-08T09:05:00Z"}],"slouchEpisodes":2})");
}

// Equality after the round trip needs enough digits for every double: 0.1 + 0.2 is
// 0.30000000000000004, not 0.3, and 1.0 / 3.0 needs as many. The limits of the 64-bit counts would
// be lost if they passed through a double, which holds integers exactly only up to 2^53.
TEST(DayFileEncode, RoundTripsExtremesExactly)
{
    DayLog log = DayLog::empty("2026-12-08");
    // Sixty seconds in one state is still a possible minute. With 61 the reader would drop the
    // bucket and the comparison below would fail.
    log.minutes["0"] = MinuteBucket{60, 0, 0, 0.1 + 0.2, 1e-300};
    log.minutes["7"] = MinuteBucket{0, 0, 0, -0.0, 5e307};
    // Only bucket counts are limited to 0 to 60; the episode count and the routine numbers may
    // take any 64-bit value, negative ones included.
    log.slouchEpisodes = int64Min;
    RoutineRecord record;
    // Mixes characters JSON must escape (quote, backslash, newline) with two-byte and four-byte
    // UTF-8.
    record.routineID = "r\"\\/\n\u00e9\U0001F600";
    // One second before the epoch, 1969-12-31T23:59:59Z. It has to be a whole second, since the
    // written form has no place for a fraction.
    record.startedAt = Date(-1.0);
    record.seconds = int64Max;
    record.repsDone = int64Min;
    record.repsTotal = -1;
    record.loadAfter = 1.0 / 3.0;
    log.routines.push_back(record);

    const auto bytes = DayFile::encode(log);
    ASSERT_TRUE(bytes);
    std::string error;
    const auto back = DayFile::decode(*bytes, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, log);
}

// JSON has no NaN or infinity, and its text must be UTF-8; a year of five digits does not fit the
// date format. 253402300800 is 10000-01-01T00:00:00Z, the first second past the last year of four
// digits. In each case the encoder has to return nothing and give a reason, instead of writing a
// file that could not be read back.
TEST(DayFileEncode, RefusesWhatJsonOrTheDateFormatCannotHold)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so NaN and infinity are
        // handed in as the second and third arguments.
        void (*spoil)(DayLog&, double, double);
    };
    const Case cases[] = {
        {"dropSum NaN", [](DayLog& log, double n, double) { log.minutes["545"].dropSum = n; }},
        {"peakLoad infinite", [](DayLog& log, double, double i) { log.minutes["545"].peakLoad = i; }},
        {"loadBefore NaN", [](DayLog& log, double n, double) { log.routines[0].loadBefore = n; }},
        {"loadAfter -infinite", [](DayLog& log, double, double i) { log.routines[0].loadAfter = -i; }},
        {"startedAt NaN", [](DayLog& log, double n, double) { log.routines[0].startedAt = Date(n); }},
        {"startedAt year 10000", [](DayLog& log, double, double) { log.routines[0].startedAt = Date(253402300800.0); }},
        {"routineID not UTF-8", [](DayLog& log, double, double) { log.routines[0].routineID = "\xff\xfe"; }},
    };
    for (const Case& c : cases) {
        // A fresh sample for each case keeps one bad value from hiding behind an earlier one.
        DayLog log = sampleDay();
        c.spoil(log, nan, inf);
        std::string error;
        EXPECT_FALSE(DayFile::encode(log, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// Whether a document reads, and which member the error names when it does not.
struct ReadCase {
    const char* name;
    std::string json;
    // A part of the expected message. Members are named by their path, joined with dots and with
    // array places counted from 0, as in minutes.545.upright.
    const char* errorMentions; // null: readable
};

// Each row changes one thing in an otherwise readable text, so the named member must be the cause.
// Three kinds of failure are told apart: text that is not JSON at all, JSON whose top is not an
// object, and a member that is missing or of the wrong type. Rows with a null expectation matter
// as much as the others: they guard against the reader becoming stricter and refusing days it
// should keep.
TEST(DayFileDecode, ReadingRules)
{
    const std::string r = routine();
    // The truncated row keeps 40 characters, which ends the text inside the name upright. The
    // integer rows step over both ends of the 64-bit range: 9223372036854775807 reads and
    // 9223372036854775808 does not. Values too large for a double are refused only where a known
    // member would take them; in a stray key, an unknown member or a string they do no harm.
    const ReadCase cases[] = {
        // The four top-level members are required; null counts as missing.
        {"complete", withTop(R"("day":"x","minutes":{},"routines":[],"slouchEpisodes":0)"), nullptr},
        {"day missing", withTop(R"("minutes":{},"routines":[],"slouchEpisodes":0)"), "day"},
        {"day null", withTop(R"("day":null,"minutes":{},"routines":[],"slouchEpisodes":0)"), "day"},
        {"day a number", withTop(R"("day":20261208,"minutes":{},"routines":[],"slouchEpisodes":0)"), "day"},
        {"minutes missing", withTop(R"("day":"x","routines":[],"slouchEpisodes":0)"), "minutes"},
        {"minutes an array", withTop(R"("day":"x","minutes":[],"routines":[],"slouchEpisodes":0)"), "minutes"},
        {"episodes missing", withTop(R"("day":"x","minutes":{},"routines":[])"), "slouchEpisodes"},
        {"episodes null", withTop(R"("day":"x","minutes":{},"routines":[],"slouchEpisodes":null)"), "slouchEpisodes"},
        {"episodes a string", withTop(R"("day":"x","minutes":{},"routines":[],"slouchEpisodes":"2")"), "slouchEpisodes"},
        {"routines missing", withTop(R"("day":"x","minutes":{},"slouchEpisodes":0)"), "routines"},
        {"routines an object", withTop(R"("day":"x","minutes":{},"routines":{},"slouchEpisodes":0)"), "routines"},
        {"unknown members", withTop(R"("day":"x","minutes":{},"routines":[],"slouchEpisodes":0,"v":[1,{}])"), nullptr},
        {"not an object", "[]", "day file"},
        {"a string", "\"2026-12-08\"", "day file"},
        {"empty", "", "JSON"},
        {"truncated", withBucket(R"({"upright":3})").substr(0, 40), "JSON"},
        {"trailing garbage", withBucket("{}") + "x", "JSON"},
        {"not UTF-8", R"({"day":"2026-12-08)" "\xc3\x28" R"(","minutes":{},"routines":[],"slouchEpisodes":0})", "JSON"},

        // Bucket members may be missing or null; the bucket itself may not.
        {"bucket empty", withBucket("{}"), nullptr},
        {"bucket nulls", withBucket(R"({"upright":null,"drifting":null,"slouching":null,"dropSum":null,"peakLoad":null})"), nullptr},
        {"bucket null", withBucket("null"), "minutes.545"},
        {"bucket an array", withBucket("[3]"), "minutes.545"},
        {"count a string", withBucket(R"({"upright":"3"})"), "minutes.545.upright"},
        {"count a bool", withBucket(R"({"drifting":true})"), "minutes.545.drifting"},
        {"count with a fraction", withBucket(R"({"slouching":3.5})"), "minutes.545.slouching"},
        // Counts are JSON integers: an integral float is refused as well (pinned).
        {"count 3.0", withBucket(R"({"upright":3.0})"), "minutes.545.upright"},
        {"count 1e2", withBucket(R"({"upright":1e2})"), "minutes.545.upright"},
        {"count int64 max", withBucket(R"({"upright":9223372036854775807})"), nullptr},
        {"count int64 min", withBucket(R"({"upright":-9223372036854775808})"), nullptr},
        {"count int64 max + 1", withBucket(R"({"upright":9223372036854775808})"), "minutes.545.upright"},
        {"count int64 min - 1", withBucket(R"({"upright":-9223372036854775809})"), "minutes.545.upright"},
        {"count past uint64", withBucket(R"({"upright":18446744073709551616})"), "minutes.545.upright"},
        {"drop a string", withBucket(R"({"dropSum":"1.5"})"), "minutes.545.dropSum"},
        {"drop an integer", withBucket(R"({"dropSum":12})"), nullptr},
        // A number too large for a double is a fault of that value, and so of the file.
        {"drop too large for a double", withBucket(R"({"dropSum":1e400})"), "minutes.545.dropSum: number out of range"},
        {"count too large for a double", withBucket(R"({"upright":-1e400})"), "minutes.545.upright: integer out of range"},
        {"count of 400 digits", withBucket(R"({"upright":)" + std::string(400, '9') + "}"), "minutes.545.upright: integer out of range"},
        {"episodes too large for a double", withTop(R"("day":"x","minutes":{},"routines":[],"slouchEpisodes":2E+999)"), "slouchEpisodes: integer out of range"},
        {"load too large for a double", withRoutine(routine(R"(,"loadAfter":1e309)")), "routines.0.loadAfter: number out of range"},
        {"too large for a double in a stray key", withTop(R"("day":"x","minutes":{"x":1e999},"routines":[],"slouchEpisodes":0)"), nullptr},
        {"too large for a double in an unknown member", withBucket(R"({"upright":1,"x":1e999})"), nullptr},
        {"too large for a double in a string", withTop(R"("day":"1e999","minutes":{},"routines":[],"slouchEpisodes":0)"), nullptr},
        {"peak an object", withBucket(R"({"peakLoad":{}})"), "minutes.545.peakLoad"},
        {"bucket unknown members", withBucket(R"({"upright":1,"state":"upright"})"), nullptr},

        // Routines: five required members, three optional ones.
        {"routine complete", withRoutine(r), nullptr},
        {"routine null", withRoutine("null"), "routines.0"},
        {"routine id missing", withRoutine(R"({"startedAt":"2026-12-08T09:05:00Z","seconds":1,"repsDone":1,"repsTotal":1})"), "routines.0.routineID"},
        {"routine id a number", withRoutine(R"({"routineID":7,"startedAt":"2026-12-08T09:05:00Z","seconds":1,"repsDone":1,"repsTotal":1})"), "routines.0.routineID"},
        {"start missing", withRoutine(R"({"routineID":"a","seconds":1,"repsDone":1,"repsTotal":1})"), "routines.0.startedAt"},
        {"start a number", withRoutine(R"({"routineID":"a","startedAt":786791100,"seconds":1,"repsDone":1,"repsTotal":1})"), "routines.0.startedAt"},
        {"start with a fraction", withRoutine(R"({"routineID":"a","startedAt":"2026-12-08T09:05:00.250Z","seconds":1,"repsDone":1,"repsTotal":1})"), "routines.0.startedAt"},
        {"seconds missing", withRoutine(R"({"routineID":"a","startedAt":"2026-12-08T09:05:00Z","repsDone":1,"repsTotal":1})"), "routines.0.seconds"},
        {"reps done null", withRoutine(R"({"routineID":"a","startedAt":"2026-12-08T09:05:00Z","seconds":1,"repsDone":null,"repsTotal":1})"), "routines.0.repsDone"},
        {"reps total a float", withRoutine(R"({"routineID":"a","startedAt":"2026-12-08T09:05:00Z","seconds":1,"repsDone":1,"repsTotal":1.5})"), "routines.0.repsTotal"},
        {"optionals null", withRoutine(routine(R"(,"exercises":null,"loadBefore":null,"loadAfter":null)")), nullptr},
        {"exercises a string", withRoutine(routine(R"(,"exercises":"4")")), "routines.0.exercises"},
        {"load a bool", withRoutine(routine(R"(,"loadAfter":false)")), "routines.0.loadAfter"},
        {"second routine bad", withRoutine(r + "," + routine(R"(,"loadBefore":"x")")), "routines.1.loadBefore"},
    };
    for (const ReadCase& c : cases) {
        std::string error;
        const auto log = DayFile::decode(c.json, &error);
        if (!c.errorMentions) {
            EXPECT_TRUE(log) << c.name << ": " << error;
        } else {
            EXPECT_FALSE(log) << c.name;
            // The path is searched for within the message, so its wording may change as long as it
            // still names the member.
            EXPECT_NE(error.find(c.errorMentions), std::string::npos) << c.name << ": " << error;
        }
    }
}

// A missing count and a null one both become 0, and the writer then fills in the whole bucket. So
// reading and saving may change the bytes of a file, though not its meaning. Doubles keep a
// fraction (0.0) while counts do not (0), which holds the two kinds apart in the text.
TEST(DayFileDecode, MissingAndNullBucketMembersReadAsZeroAndAreWrittenBack)
{
    const auto log = DayFile::decode(withBucket(R"({"upright":3,"slouching":null})"));
    ASSERT_TRUE(log);
    EXPECT_EQ(log->minutes.at("545"), (MinuteBucket{3, 0, 0, 0.0, 0.0}));
    EXPECT_EQ(DayFile::encode(*log).value_or(""),
              withBucket(R"({"drifting":0,"dropSum":0.0,"peakLoad":0.0,"slouching":0,"upright":3})"));
}

// Unlike bucket members, optional routine members do not turn into 0, so an unmeasured load stays
// distinct from a load of zero. A null reads as absent and is not written back, and the unknown
// note is lost on saving. The expected text is spelled out because routine() lists its members in
// another order than the encoder.
TEST(DayFileDecode, AbsentOptionalRoutineMembersStayAbsentWhenWrittenBack)
{
    const auto log = DayFile::decode(withRoutine(routine(R"(,"loadAfter":null,"note":"x")")));
    ASSERT_TRUE(log);
    ASSERT_EQ(log->routines.size(), 1u);
    const RoutineRecord& record = log->routines[0];
    EXPECT_EQ(record.routineID, "neckBreak");
    EXPECT_EQ(record.startedAt, Date(morning));
    EXPECT_EQ(record.seconds, 300);
    EXPECT_EQ(record.repsDone, 8);
    EXPECT_EQ(record.repsTotal, 10);
    EXPECT_FALSE(record.exercises);
    EXPECT_FALSE(record.loadBefore);
    EXPECT_FALSE(record.loadAfter);
    EXPECT_EQ(DayFile::encode(*log).value_or(""),
              withRoutine(R"({"repsDone":8,"repsTotal":10,"routineID":"neckBreak","seconds":300,)"
                          R"("startedAt":"2026-12-08T09:05:00Z"})"));
}

// Keys are read only as the day file writes them (the statistics read them so too); one that
// names no minute, or names one in another spelling ("05", "+5"), is dropped with its value,
// whatever that is, and the rest of the day is kept: a stray key must never cost a day.
TEST(DayFileDecode, TakesTheDayAsWrittenAndOnlyKeysThatNameAMinute)
{
    // Comparing with the file name is the store's business.
    const auto log = DayFile::decode(
        R"({"day":"2026-12-01","minutes":{"1":{"upright":1}},"routines":[],"slouchEpisodes":-4})");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->day, "2026-12-01");
    EXPECT_EQ(log->slouchEpisodes, -4);

    // Both ends of the valid range, 0 and 1439 (23:59), with two keys between them.
    const char* kept[] = {"0", "5", "435", "1439"};
    // 1440 is the first number past the day. The rest are signs, spaces, leading zeros, other
    // number forms, a value beyond 64 bits and a digit outside ASCII, all of which a lenient
    // number parser might let through.
    const char* dropped[] = {"1440", "-5", "abc", "", " 5", "5 ", "+", "0x10", "1e3", "4.5", "99999999999999999999",
                             "\u0661", "+435", "0435", "-0", "00", "05", "005", "+5", "00000000000000000000000007"};
    // Minutes come last so that the loops can append to them; each entry they add ends in a comma,
    // and minute 600 closes the list.
    std::string text = R"({"day":"2026-12-01","routines":[],"slouchEpisodes":0,"minutes":{)";
    for (const char* key : kept)
        text += "\"" + std::string(key) + R"(":{"upright":2},)";
    // The value is a string, which under a valid key would cost the whole file. That the day still
    // reads proves the value of a stray key is not checked as a bucket.
    for (const char* key : dropped)
        text += "\"" + std::string(key) + R"(":"not a bucket",)";
    // The inner object has a key that looks like a minute, but it sits inside an unknown member of
    // a bucket. It must be neither taken as minute 1 nor counted as stray.
    text += R"("600":{"upright":3,"x":{"1":2}}}})";
    DayFile::Dropped strays;
    const auto read = DayFile::decode(text, nullptr, &strays);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(strays.strayMinutes, std::size(dropped));
    for (const char* key : kept)
        EXPECT_EQ(read->minutes.count(key), 1u) << key << ": kept under its own text";
    // The four kept keys and minute 600 make five.
    EXPECT_EQ(read->minutes.size(), std::size(kept) + 1);
    EXPECT_EQ(read->minutes.at("600").upright, 3);
    EXPECT_EQ(DayLog::minuteOfKey("435"), 435);
    EXPECT_EQ(DayLog::minuteOfKey("+435"), std::nullopt);
    EXPECT_EQ(DayLog::minuteOfKey("-0"), std::nullopt);
}

// Arrays nested 1.5 million deep (3 MB) were built whole before the file was refused, and left
// 154 MB behind: past 64 levels the reader stops, skipped parts of the day counted too.
TEST(DayFileDecode, NestingDeeperThanSixtyFourIsRefusedAsItIsRead)
{
    // The day object is level 1 and minutes level 2, so 62 arrays under a stray key reach exactly
    // 64. Inside a bucket, itself level 3, the same 62 arrays reach 65. The helper closes two
    // objects, which is why the bucket row adds a third brace.
    const auto nestedIn = [](const std::string& where, std::size_t depth) {
        return R"({"day":"2026-12-08","routines":[],"slouchEpisodes":0,"minutes":{)" + where
            + std::string(depth, '[') + std::string(depth, ']') + "}}";
    };
    const struct {
        const char* name;
        std::string text;
        bool read;
    } rows[] = {
        {"62 deep in a stray key, 64 in all", nestedIn(R"("x":)", 62), true},
        {"63 deep in a stray key, 65 in all", nestedIn(R"("x":)", 63), false},
        {"in a minute's unknown member, 65 in all", nestedIn(R"("5":{"upright":1,"x":)", 62) + "}", false},
        {"1.5 million deep", nestedIn(R"("x":)", 1'500'000), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        const auto log = DayFile::decode(row.text, &error);
        EXPECT_EQ(log.has_value(), row.read) << error;
        if (!row.read) {
            // The whole message is compared, so a refusal for some other reason, such as broken
            // JSON, does not pass.
            EXPECT_EQ(error, "nested deeper than 64");
        }
    }
}

// An empty day totals to a default bucket. In the second part upright is 10 + 60 + 0 = 70 and
// dropSum 1.5 + 2.0 + 0.5 = 4.0, values a double holds exactly, so plain equality is fine. The NaN
// peak must neither win nor wipe out the 0.9 found in another minute.
TEST(DayLogTotals, SumsCountsAndDropsAndTakesTheHighestPeak)
{
    EXPECT_EQ(DayLog::empty("2026-12-08").totals(), MinuteBucket{});

    DayLog log = DayLog::empty("2026-12-08");
    log.minutes["1"] = MinuteBucket{10, 20, 30, 1.5, 0.412};
    log.minutes["2"] = MinuteBucket{60, 0, 0, 2.0, 0.9};
    log.minutes["3"] = MinuteBucket{0, 1, 0, 0.5, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(log.totals(), (MinuteBucket{70, 21, 30, 4.0, 0.9}));
}

// Clamping happens at each addition, in the order of the minutes, and not once at the end. Upright
// goes to the maximum, stays there when the second maximum is added, then falls by 3; drifting
// stays at the minimum when -1 is added. Adding minute 3 first would give the plain maximum
// instead.
TEST(DayLogTotals, CountsSaturateInsteadOfOverflowing)
{
    DayLog log = DayLog::empty("2026-12-08");
    log.minutes["1"] = MinuteBucket{int64Max, int64Min, 0, 0, 0};
    log.minutes["2"] = MinuteBucket{int64Max, -1, 5, 0, 0};
    log.minutes["3"] = MinuteBucket{-3, 0, 0, 0, 0};
    const MinuteBucket sum = log.totals();
    EXPECT_EQ(sum.upright, int64Max - 3);
    EXPECT_EQ(sum.drifting, int64Min);
    EXPECT_EQ(sum.slouching, 5);
}

// A minute holds at most 60 seconds: "upright":100000 showed as 100 % and swelled the day.
// Such a bucket is dropped alone and named; the rest of the day stays. A value of the wrong
// type still costs the whole file, wherever it sits.
TEST(DayFileDecode, BucketsNoMinuteCanHoldAreDroppedAlone)
{
    // Two rows catch shortcuts in the check. 61 and -1 add up to 60, so each count must be tested
    // for its sign and not just the sum. Twice the 64-bit maximum plus 62 is 2^64 + 60, which
    // wraps to 60, so the sum must not be allowed to overflow before it is compared.
    const struct {
        const char* name;
        std::string bucket;
        bool kept;
    } rows[] = {
        {"empty", "{}", true},
        {"a full minute", R"({"upright":60,"dropSum":900.5,"peakLoad":1.2})", true},
        {"sixty in three states", R"({"upright":20,"drifting":20,"slouching":20})", true},
        {"zeros", R"({"upright":0,"drifting":0,"slouching":0})", true},
        {"61 upright", R"({"upright":61})", false},
        {"100000 upright", R"({"upright":100000})", false},
        {"61 in two states", R"({"upright":30,"drifting":31})", false},
        {"61 in three states", R"({"upright":20,"drifting":20,"slouching":21})", false},
        {"negative upright", R"({"upright":-1})", false},
        {"negative beside a full minute", R"({"upright":61,"slouching":-1})", false},
        {"int64 max", R"({"slouching":9223372036854775807})", false},
        {"int64 min", R"({"drifting":-9223372036854775808})", false},
        {"sums that wrap to 60", R"({"upright":9223372036854775807,"drifting":9223372036854775807,"slouching":62})", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A good minute, a routine and an episode count surround the bucket under test, to show
        // that dropping it leaves them alone.
        const std::string text = R"({"day":"2026-12-08","minutes":{"545":)" + row.bucket
            + R"(,"600":{"upright":7}},"routines":[)" + routine() + R"(],"slouchEpisodes":3})";
        std::string error;
        DayFile::Dropped dropped;
        const auto log = DayFile::decode(text, &error, &dropped);
        ASSERT_TRUE(log) << error;
        EXPECT_EQ(log->minutes.count("545"), row.kept ? 1u : 0u);
        // Impossible minutes are reported by key, while stray keys are only counted; the two
        // reports stay separate.
        EXPECT_EQ(dropped.impossibleMinutes, row.kept ? std::vector<std::string>{} : std::vector<std::string>{"545"});
        EXPECT_EQ(log->minutes.at("600").upright, 7);
        EXPECT_EQ(log->routines.size(), 1u);
        EXPECT_EQ(log->slouchEpisodes, 3);
        EXPECT_EQ(dropped.strayMinutes, 0u);
    }

    std::string error;
    DayFile::Dropped dropped;
    // The bucket is both impossible and mistyped. The wrong type wins: the file is refused and the
    // 100000 is not reported.
    EXPECT_FALSE(DayFile::decode(withBucket(R"({"upright":100000,"drifting":"4"})"), &error, &dropped));
    EXPECT_NE(error.find("minutes.545.drifting"), std::string::npos) << error;
    EXPECT_TRUE(dropped.impossibleMinutes.empty());
    // Here minute 1 is impossible before minute 2 turns out to be mistyped. The report must stay
    // empty even so, or a caller would hear of one dropped minute in a day that was not read at
    // all.
    const std::string impossibleThenMistyped = R"({"day":"2026-12-08","minutes":{"1":{"upright":99},"2":{"upright":1.5}},)"
                                               R"("routines":[],"slouchEpisodes":0})";
    EXPECT_FALSE(DayFile::decode(impossibleThenMistyped, &error, &dropped));
    EXPECT_NE(error.find("minutes.2.upright"), std::string::npos) << error;
    EXPECT_TRUE(dropped.impossibleMinutes.empty()) << "nothing reported for a file not read";
}

// 09:05:59 gives 9 * 60 + 5 = 545: seconds are cut off, not rounded. The time zone has to count,
// since Berlin is an hour ahead of UTC in December and the same instant in UTC would be minute
// 485.
TEST(DayLogMinuteKey, IsTheMinuteOfTheLocalDayInDecimal)
{
    const auto berlin = platform::Calendar::withTimeZone("Europe/Berlin");
    EXPECT_EQ(DayLog::minuteKey(berlin, berlin.date(2026, 12, 8, 9, 5, 59)), "545");
    EXPECT_EQ(DayLog::minuteKey(berlin, berlin.date(2026, 12, 8, 0, 0)), "0");
    EXPECT_EQ(DayLog::minuteKey(berlin, berlin.date(2026, 12, 8, 23, 59)), "1439");
}

// Damaged and hostile files: the reader never crashes, and whatever it accepts it can write
// back and read again unchanged (otherwise a day read once could never be saved).
void checkRoundTrip(const std::string& bytes)
{
    std::string error;
    const auto log = DayFile::decode(bytes, &error);
    // Refusing damaged input is a good outcome, provided a reason is given.
    if (!log) {
        ASSERT_FALSE(error.empty());
        return;
    }
    const auto encoded = DayFile::encode(*log, &error);
    ASSERT_TRUE(encoded) << error << "\ninput: " << bytes;
    const auto again = DayFile::decode(*encoded, &error);
    ASSERT_TRUE(again) << error << "\ninput: " << bytes;
    // Values are compared, not bytes, because saving sorts members, drops unknown ones and fills
    // in missing counts.
    ASSERT_EQ(*again, *log) << "input: " << bytes;
}

TEST(DayFileFuzz, SeededMutationsNeverCrashAndRoundTrip)
{
    // Seeds already near an edge, so that a few edits can cross it: 64-bit limits, a load of
    // 1e308, a startedAt given twice in one routine with the year 0000, escaped surrogate pairs
    // and a stray empty key.
    const std::vector<std::string> seeds = {
        *DayFile::encode(sampleDay()),
        withBucket(R"({"upright":3,"dropSum":1e-5,"peakLoad":null,"x":[{"y":null}]})"),
        withRoutine(routine(R"(,"exercises":9223372036854775807,"loadBefore":-0.0,"loadAfter":1e308)")),
        withRoutine(routine() + "," + routine(R"(,"startedAt":"0000-01-01T00:00:00Z")")),
        R"({"day":"\u00e9\ud83d\ude00","minutes":{"":{}},"routines":[],"slouchEpisodes":-9223372036854775808})",
    };
    // Pieces that random bytes would seldom form: numbers just out of range, a 29 February in a
    // year without one, a lone surrogate, a byte that never occurs in UTF-8, and brackets that add
    // depth.
    const char* tokens[] = {"null", "true", "-1", "1e309", "9223372036854775808", "\"\"", "{}", "[]", "0.5",
                            "\"\\u0000\"", "-0", "3.0", "\"2026-02-29T00:00:00Z\"", "\"+01:00\"", "\xff", "{\"upright\":",
                            "[[[[[[[[[[", "\\ud800"};
    // The fixed seed gives the same sequence of numbers on each run, so a failure can be
    // reproduced.
    std::mt19937_64 random(20261208);
    constexpr int rounds = 6000;
    for (int round = 0; round < rounds; ++round) {
        std::string bytes = seeds[random() % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
            // The insertion point runs from 0 to the size itself, so text can also land after the
            // last byte.
            const std::size_t at = bytes.empty() ? 0 : random() % (bytes.size() + 1);
            switch (random() % 4) {
            case 0:
                // Without this check an empty text would mean a remainder by zero; the erasing
                // case needs it for the same reason.
                if (!bytes.empty())
                    bytes[random() % bytes.size()] = static_cast<char>(random());
                break;
            case 1:
                if (!bytes.empty())
                    bytes.erase(random() % bytes.size(), 1 + random() % 12);
                break;
            case 2:
                bytes.insert(at, tokens[random() % std::size(tokens)]);
                break;
            default: {
                // Copying up to 24 bytes of the text into itself yields repeated members and
                // unbalanced brackets that still look like a day file. substr shortens the piece
                // when it would run past the end.
                const std::size_t from = bytes.empty() ? 0 : random() % bytes.size();
                bytes.insert(at, bytes.substr(from, 1 + random() % 24));
                break;
            }
            }
        }
        checkRoundTrip(bytes);
        // A failed ASSERT leaves only checkRoundTrip, not this loop. Stopping here keeps the first
        // bad input from being buried under thousands of later ones.
        if (HasFatalFailure())
            return;
    }
}

} // namespace
} // namespace nulva
