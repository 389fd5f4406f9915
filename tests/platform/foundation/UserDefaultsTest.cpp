/*
 * Checks a typed key-value store kept in one JSON file, through its whole life: typed reads,
 * reload, damage, failing writes and delayed writes. Most tests put chosen bytes in the file, open
 * a store on it, and compare four things: the values in memory, the bytes on disk, the copies set
 * aside and the log lines. A second store opened on the same path serves as the check of what was
 * really written. The fixture points the environment at a temporary folder, and a virtual run loop
 * supplies the time where stamps or delays matter.
 */
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SetAside.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/InChild.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using platform::CapturingLogSink;
using platform::Data;
using platform::Date;
using platform::LogLevel;
using platform::StringList;
using platform::UserDefaults;

namespace {

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string, so a caller that must tell it from an empty file has to check for existence separately.
std::string contentsOf(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// How often a file was replaced: an atomic write renames its temporary file into place.
class Replacements {
public:
    // The folder has to exist before it can be watched, so it is created here. IN_MOVED_TO reports
    // names renamed into the folder, and counting starts now: replacements made before this object
    // exists are not seen.
    explicit Replacements(const std::filesystem::path& file)
        : m_name(file.filename().string())
        , m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        std::filesystem::create_directories(file.parent_path());
        ::inotify_add_watch(m_fd, file.parent_path().c_str(), IN_MOVED_TO);
    }
    // The object owns the inotify descriptor. A copy would close it a second time, which is why
    // copying is deleted below.
    ~Replacements() { ::close(m_fd); }
    Replacements(const Replacements&) = delete;
    Replacements& operator=(const Replacements&) = delete;

    // Drains the events waiting and returns the total since construction, not since the last call.
    // The descriptor is non-blocking, so read returns -1 when nothing is left and the loop ends
    // without waiting.
    int count()
    {
        // The buffer is read through inotify_event pointers below, so it needs the alignment of
        // that struct.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (const char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // Renames of other files in the same folder arrive here too and are passed over.
                // The name is padded with NULs, so it is compared as a C string and not by len.
                if (event->len > 0 && m_name == event->name)
                    ++m_count;
                // Events vary in size: a fixed header and then len bytes of name, padding
                // included. Stepping by the header alone would land inside the name.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return m_count;
    }

private:
    std::string m_name;
    int m_fd;
    int m_count = 0;
};

// Gives each test a store path inside its own temporary folder. The environment variables are set
// for configuration, data and time zone, so that neither the user's real files nor the machine's
// zone take part.
class UserDefaultsFile : public ::testing::Test {
protected:
    // The set-asides of the defaults file, oldest first.
    std::vector<std::string> setAsides() const
    {
        std::vector<std::string> names;
        // With the error code a missing folder gives an empty listing and no exception, so the
        // helper can be called before anything has been written.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error))
            names.push_back(entry.path().filename().string());
        return platform::setAside::existing("defaults.json", names);
    }

    // Must stay the first member: the values below are built from its path, and members are
    // initialised in the order they are declared.
    nulva::test::TempFolder dir;
    nulva::test::ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    nulva::test::ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
    // Set-aside names carry a stamp in local time, and the tests compare such names literally, so
    // the zone is fixed.
    nulva::test::ScopedEnv zone{"TZ", "UTC"};
    std::filesystem::path file = dir / "config" / "studio.quorvale.Nulva" / "defaults.json";
};

TEST(UserDefaults, TypedReadsTellAbsentFromAnotherType)
{
    UserDefaults defaults;
    defaults.set("flag", true);
    defaults.set("count", 7);
    defaults.set("ratio", 0.5);
    defaults.set("name", "Ada");
    defaults.set("when", Date(1796040000.25));
    defaults.set("blob", Data{1, 2, 3});
    defaults.set("apps", StringList{"a", "b"});

    const std::vector<std::string> keys{"flag", "count", "ratio", "name", "when", "blob", "apps", "absent"};
    struct Expect {
        std::string key;
        bool hasBool, hasInteger, hasDouble, hasString, hasDate, hasData, hasList;
    };
    // Reads do not convert between types, with one exception: an integer can also be read as a
    // double. The reverse does not hold, so ratio has no integer, and a bool is not a number.
    const std::vector<Expect> table{
        {"flag", true, false, false, false, false, false, false},
        {"count", false, true, true, false, false, false, false},
        {"ratio", false, false, true, false, false, false, false},
        {"name", false, false, false, true, false, false, false},
        {"when", false, false, false, false, true, false, false},
        {"blob", false, false, false, false, false, true, false},
        {"apps", false, false, false, false, false, false, true},
        {"absent", false, false, false, false, false, false, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(defaults.boolValue(row.key).has_value(), row.hasBool);
        EXPECT_EQ(defaults.integer(row.key).has_value(), row.hasInteger);
        EXPECT_EQ(defaults.doubleValue(row.key).has_value(), row.hasDouble);
        EXPECT_EQ(defaults.string(row.key).has_value(), row.hasString);
        EXPECT_EQ(defaults.date(row.key).has_value(), row.hasDate);
        EXPECT_EQ(defaults.data(row.key).has_value(), row.hasData);
        EXPECT_EQ(defaults.stringList(row.key).has_value(), row.hasList);
        const bool present = row.key != "absent";
        EXPECT_EQ(defaults.contains(row.key), present);
        EXPECT_EQ(defaults.object(row.key).has_value(), present);
    }
    EXPECT_EQ(defaults.doubleValue("count"), 7.0);
    EXPECT_EQ(defaults.integer("count"), 7);
    EXPECT_EQ(defaults.stringList("apps"), (StringList{"a", "b"}));

    defaults.remove("count");
    EXPECT_FALSE(defaults.contains("count"));
    // The keys come back sorted, not in the order they were set.
    EXPECT_EQ(defaults.keys(), (std::vector<std::string>{"apps", "blob", "flag", "name", "ratio", "when"}));
}

TEST_F(UserDefaultsFile, EveryTypeSurvivesAReload)
{
    // One of each byte value, so a binary encoding that loses or alters any of them is caught on
    // reload.
    Data allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes.push_back(static_cast<std::uint8_t>(b));

    // The values sit at the edges of their types: the 64-bit limits, the smallest double above
    // zero, a date before 1970 and empty text, data and list. The data of 0, 1, 2 and 256 bytes
    // leave different remainders in groups of three, which is where base64 padding differs.
    const std::vector<std::pair<std::string, UserDefaults::Value>> values{
        {"bool.true", true},
        {"bool.false", false},
        {"int.zero", std::int64_t(0)},
        {"int.negative", std::int64_t(-42)},
        {"int.max", std::numeric_limits<std::int64_t>::max()},
        {"int.min", std::numeric_limits<std::int64_t>::min()},
        {"double.integral", 15.0},
        {"double.zero", 0.0},
        {"double.fraction", 0.1},
        {"double.tiny", 5e-324},
        {"string.empty", std::string()},
        {"string.text", std::string("Ünïcode \"quoted\" \\ / \n tab\t 表")},
        {"date.fraction", Date(1796040000.125)},
        {"date.integral", Date(1000.0)},
        {"date.before1970", Date(-86400.5)},
        {"data.empty", Data{}},
        {"data.one", Data{0xff}},
        {"data.two", Data{0x00, 0x10}},
        {"data.all", allBytes},
        {"list.empty", StringList{}},
        {"list.items", StringList{"com.example.Zoom", "", "ß"}},
    };
    {
        UserDefaults defaults(file);
        for (const auto& [key, value] : values)
            defaults.set(key, value);
        EXPECT_TRUE(defaults.lastWriteSucceeded());
    }

    CapturingLogSink log;
    UserDefaults reloaded(file);
    EXPECT_TRUE(log.entries().empty());
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        const auto read = reloaded.object(key);
        ASSERT_TRUE(read.has_value());
        // Compares which type is held before the value itself, so a change of type is reported as
        // such.
        EXPECT_EQ(read->index(), value.index());
        EXPECT_TRUE(*read == value);
    }
    // An integral double must not come back as an integer.
    EXPECT_FALSE(reloaded.integer("double.integral").has_value());
    EXPECT_EQ(reloaded.doubleValue("double.integral"), 15.0);
}

TEST_F(UserDefaultsFile, EachChangeIsOnDiskAtOnce)
{
    UserDefaults defaults(file);
    // Opening a store creates nothing; the file appears with the first change.
    EXPECT_FALSE(std::filesystem::exists(file));

    defaults.set("a", 1);
    // A new store is opened on the same path while the first is still alive, so the value can only
    // have come from disk and not from a write at destruction.
    EXPECT_EQ(UserDefaults(file).integer("a"), 1);
    defaults.set("a", "two");
    EXPECT_EQ(UserDefaults(file).string("a"), "two");
    defaults.remove("a");
    EXPECT_FALSE(UserDefaults(file).contains("a"));
    // Removing the last key leaves an empty store on disk and does not delete the file.
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(UserDefaultsFile, MissingFileStartsEmptyWithoutNoise)
{
    CapturingLogSink log;
    UserDefaults defaults(file);
    EXPECT_TRUE(defaults.keys().empty());
    EXPECT_TRUE(log.entries().empty());
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".corrupt"));
}

TEST_F(UserDefaultsFile, DamagedFileIsSetAsideLoggedAndTheStoreStartsEmpty)
{
    struct Damage {
        const char* name;
        std::string bytes;
    };
    // Not all rows are broken JSON: an array or a number at top level parses well but is no set of
    // keys, and is treated as damage all the same. The last row gives its length, since it begins
    // with a NUL.
    const std::vector<Damage> table{
        {"truncated JSON", R"({"nulva.neckLoad": 12.5, "nulva.sensitivity": "bal)"},
        {"array at top level", R"([1, 2, 3])"},
        {"number at top level", "42"},
        {"empty file", ""},
        {"binary garbage", std::string("\x00\xff\xfe{\x01\"\x80", 7)},
    };
    for (const auto& damage : table) {
        // Clears the copies left by the row before, so that the expected count of one holds in
        // each round.
        SCOPED_TRACE(damage.name);
        for (const std::string& old : setAsides())
            std::filesystem::remove(file.parent_path() / old);
        ASSERT_TRUE(platform::writeFileAtomically(file, damage.bytes));

        CapturingLogSink log;
        UserDefaults defaults(file);

        EXPECT_TRUE(defaults.keys().empty());
        // The damaged file was moved, not copied: nothing remains under the original name until
        // the next change is written.
        EXPECT_FALSE(std::filesystem::exists(file));
        ASSERT_EQ(setAsides().size(), 1u);
        const std::filesystem::path corrupt = file.parent_path() / setAsides().front();
        EXPECT_EQ(contentsOf(corrupt), damage.bytes);
        const auto entries = log.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, LogLevel::error);
        EXPECT_EQ(entries[0].subsystem, "studio.quorvale.Nulva");
        EXPECT_EQ(entries[0].category, "app");
        // rfind from position 0 can match only at the start, so this tests the beginning of the
        // message. What follows the last colon is the reason, which differs from row to row.
        EXPECT_EQ(entries[0].message.rfind("defaults file unreadable, set aside as " + setAsides().front() + ": ", 0), 0u)
            << entries[0].message;

        // The store works afresh and leaves the set-aside copy alone.
        defaults.set("fresh", true);
        EXPECT_EQ(UserDefaults(file).boolValue("fresh"), true);
        EXPECT_EQ(contentsOf(corrupt), damage.bytes);
    }
}

// One value of an odd shape set the whole file aside, and onboarding ran again: it is refused
// alone, named in the log, and the file as stored is copied aside before the rest is written back.
TEST_F(UserDefaultsFile, AValueThatCannotBeDecodedIsRefusedAloneAndTheRestKept)
{
    struct Fault {
        const char* name;
        std::string key;
        std::string value;
        std::string why;
    };
    // The key is given too, because it is quoted in the log line. The last two rows are
    // well-formed numbers that do not fit a double or 64 bits, and they get a reason of their own.
    const std::vector<Fault> table{
        {"$data not base64", "nulva.calibration.devices", R"({"$data": "!!!not base64!!!"})", "value of unknown shape"},
        {"$data of odd length", "x", R"({"$data": "***"})", "value of unknown shape"},
        {"object of no known kind", "x", R"({"a": 1})", "value of unknown shape"},
        {"unknown $-object", "x", R"({"$blob": 1})", "value of unknown shape"},
        {"$date with text", "x", R"({"$date": "yesterday"})", "value of unknown shape"},
        {"null", "x", "null", "value of unknown shape"},
        {"list holding a number", "x", R"(["a", 1])", "value of unknown shape"},
        {"number too large for a double", "x", "1e999", "number out of range"},
        {"integer beyond 64 bits", "x", "18446744073709551615", "number out of range"},
    };
    for (const auto& fault : table) {
        SCOPED_TRACE(fault.name);
        for (const std::string& old : setAsides())
            std::filesystem::remove(file.parent_path() / old);
        // The faulty value stands between two good ones, so keeping the rest means going on past
        // the fault and not merely stopping there.
        const std::string bytes = "{\"nulva.onboardingCompleted\": true, \"" + fault.key + "\": " + fault.value
            + ", \"nulva.customThreshold\": 20}";
        ASSERT_TRUE(platform::writeFileAtomically(file, bytes));

        CapturingLogSink log;
        UserDefaults defaults(file);

        EXPECT_EQ(defaults.keys(), (std::vector<std::string>{"nulva.customThreshold", "nulva.onboardingCompleted"}));
        EXPECT_EQ(defaults.boolValue("nulva.onboardingCompleted"), true);
        EXPECT_EQ(defaults.doubleValue("nulva.customThreshold"), 20.0);
        ASSERT_EQ(setAsides().size(), 1u);
        // The copy has to hold the bytes as first stored, refused value included, since the file
        // itself is rewritten without it.
        EXPECT_EQ(contentsOf(file.parent_path() / setAsides().front()), bytes);
        const auto entries = log.entries();
        ASSERT_EQ(entries.size(), 2u) << testing::PrintToString(log.messages());
        EXPECT_EQ(entries[0].level, LogLevel::error);
        EXPECT_EQ(entries[0].message, "defaults value refused for \"" + fault.key + "\": " + fault.why);
        EXPECT_EQ(entries[1].message,
                  "defaults file copied aside as " + setAsides().front() + ", its other values kept: 1 value refused");

        // Written back without it: the next start refuses nothing and copies nothing.
        log.clear();
        const UserDefaults reloaded(file);
        EXPECT_EQ(reloaded.keys(), defaults.keys());
        EXPECT_EQ(reloaded.doubleValue("nulva.customThreshold"), 20.0);
        EXPECT_TRUE(log.entries().empty()) << testing::PrintToString(log.messages());
        EXPECT_EQ(setAsides().size(), 1u);
    }
}

// Each refused value is named up to ten; a file of thousands must not make thousands of lines.
TEST_F(UserDefaultsFile, ManyRefusedValuesAreNamedUpToTenThenCounted)
{
    // Starting at 10000 gives all keys five digits, so sorted order and file order are the same
    // and the first ten named are k10000 to k10009 either way.
    std::string bytes = "{\"nulva.onboardingCompleted\": true";
    for (int i = 0; i < 2500; ++i)
        bytes += ", \"k" + std::to_string(10000 + i) + "\": null";
    ASSERT_TRUE(platform::writeFileAtomically(file, bytes + "}"));

    CapturingLogSink log;
    const UserDefaults defaults(file);
    EXPECT_EQ(defaults.keys(), std::vector<std::string>{"nulva.onboardingCompleted"});
    const auto messages = log.messages();
    // Ten named values, one line for the other 2500 - 10 = 2490, and one for the copy of the file.
    ASSERT_EQ(messages.size(), 12u) << testing::PrintToString(messages);
    EXPECT_EQ(messages[0], "defaults value refused for \"k10000\": value of unknown shape");
    EXPECT_EQ(messages[9], "defaults value refused for \"k10009\": value of unknown shape");
    EXPECT_EQ(messages[10], "defaults values refused: 2490 more");
    EXPECT_NE(messages[11].find("its other values kept: 2500 values refused"), std::string::npos) << messages[11];
    EXPECT_EQ(UserDefaults(file).keys(), defaults.keys());
}

// What is kept, laid out as the store writes it, can be larger than the compact file it came
// from: written back past the bound, the next start would set it aside whole. It stays as stored.
TEST_F(UserDefaultsFile, KeptValuesThatWouldPassTheBoundAreNotWrittenBack)
{
    // Each item takes 4 bytes here, about 2.8 million in all, well under the bound of 8388608.
    // Laid out with one item to a line, about 12 bytes for each would be enough to pass it.
    std::string bytes = "{\"x\": null, \"nulva.quietApps\": [\"a\"";
    for (int i = 1; i < 700'000; ++i)
        bytes += ",\"a\"";
    bytes += "]}";
    ASSERT_LT(bytes.size(), UserDefaults::maxFileBytes);
    ASSERT_TRUE(platform::writeFileAtomically(file, bytes));

    CapturingLogSink log;
    const UserDefaults defaults(file);
    // The values are still usable in memory although the file is not rewritten.
    EXPECT_EQ(defaults.stringList("nulva.quietApps").value_or(StringList{}).size(), 700'000u);
    EXPECT_FALSE(defaults.contains("x"));
    // File and copy both hold the original bytes: the refused value stays in the file, and the
    // next start will meet it again.
    EXPECT_EQ(contentsOf(file), bytes);
    ASSERT_EQ(setAsides().size(), 1u);
    EXPECT_EQ(contentsOf(file.parent_path() / setAsides().front()), bytes);
    EXPECT_TRUE(log.contains("defaults value refused for \"x\": value of unknown shape"));
}

// A file damaged again must not cost the first, maybe recoverable, copy: each set-aside has a
// name of its own, and past three the oldest goes, logged.
TEST_F(UserDefaultsFile, EachDamagedFileIsKeptUnderItsOwnNameTheNewestThreeStay)
{
    // The set-aside stamps follow this loop's clock, which starts at 2026-11-30 12:00:00 UTC, so
    // the names can be written out in full below.
    platform::VirtualRunLoop loop(Date(1796040000.0));
    ASSERT_TRUE(platform::writeFileAtomically(file.string() + ".corrupt", "from an earlier version"));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(platform::writeFileAtomically(file, "damaged " + std::to_string(i)));
        UserDefaults defaults(file);
        // The stores open at 12:00:00, 12:01:00, 12:01:00.5 and 12:02:00.5. The half second puts
        // damaged 1 and damaged 2 within the same second, which forces the -2 name. With the
        // unstamped copy that makes five, so the two oldest, that one and damaged 0, are gone at
        // the end.
        loop.advance(i == 1 ? 0.5 : 60.0);
    }
    EXPECT_EQ(setAsides(), (std::vector<std::string>{"defaults.json.20261130T120100.corrupt",
                                                     "defaults.json.20261130T120100-2.corrupt",
                                                     "defaults.json.20261130T120200.corrupt"}));
    std::vector<std::string> contents;
    for (const std::string& name : setAsides())
        contents.push_back(contentsOf(file.parent_path() / name));
    EXPECT_EQ(contents, (std::vector<std::string>{"damaged 1", "damaged 2", "damaged 3"}));
}

// Ten megabytes of garbage made one ten-megabyte journal line, raw bytes and all; so may a key
// of megabytes that is refused alone.
TEST_F(UserDefaultsFile, AHugeDamagedFileIsToldInAShortLine)
{
    std::string garbage = "{\"nulva.key\": ";
    // The bytes run from 80 to FE, so none is ASCII: no quote or line break comes up by chance,
    // and the text is not valid UTF-8.
    for (std::size_t i = 0; garbage.size() < 10'000'000; ++i)
        garbage += char(0x80 + i % 0x7f);
    // The 64 bytes held back leave room for the braces and the value, so the file stays within the
    // bound and is parsed. The key contains an escaped line break, which becomes a real one when
    // read and must be escaped again in the log.
    const std::string hugeKey = "{\"nulva.\\n" + std::string(UserDefaults::maxFileBytes - 64, 'k') + "\": {\"$x\": 1}}";
    const struct {
        const char* name;
        std::string bytes;
        std::size_t lines;
        std::string firstLine;
    } cases[] = {
        {"not JSON", garbage, 1, "defaults file unreadable, set aside as "},
        {"one value refused", hugeKey, 2, "defaults value refused for \"nulva.\\nkkk"},
    };
    for (const auto& huge : cases) {
        SCOPED_TRACE(huge.name);
        ASSERT_TRUE(platform::writeFileAtomically(file, huge.bytes));
        CapturingLogSink log;
        UserDefaults defaults(file);
        EXPECT_TRUE(defaults.keys().empty());
        const auto lines = log.messages();
        ASSERT_EQ(lines.size(), huge.lines);
        EXPECT_EQ(lines[0].rfind(huge.firstLine, 0), 0u) << lines[0].substr(0, 400);
        // Length, encoding and line breaks are checked on all lines, because the key or the
        // parser's complaint could carry the raw bytes into any of them.
        for (const std::string& line : lines) {
            EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
            EXPECT_TRUE(platform::isValidUtf8(line));
            EXPECT_EQ(line.find('\n'), std::string::npos);
        }
    }
}

TEST_F(UserDefaultsFile, NonFiniteNumbersAreRefusedAndTheOldValueKept)
{
    UserDefaults defaults(file);
    defaults.set("load", 3.5);
    defaults.set("when", Date(100.0));

    CapturingLogSink log;
    defaults.set("load", std::numeric_limits<double>::quiet_NaN());
    defaults.set("load", std::numeric_limits<double>::infinity());
    defaults.set("when", Date(std::numeric_limits<double>::infinity()));
    // Refusals of this kind are logged at each attempt: load was tried twice, with NaN and with
    // infinity, and has two lines.
    EXPECT_EQ(log.count("defaults value refused, not a finite number: load"), 2u);
    EXPECT_EQ(log.count("defaults value refused, not a finite number: when"), 1u);

    EXPECT_EQ(defaults.doubleValue("load"), 3.5);
    // The reload shows that the old values stand on disk as well, not just in memory.
    UserDefaults reloaded(file);
    EXPECT_EQ(reloaded.doubleValue("load"), 3.5);
    EXPECT_EQ(reloaded.date("when"), Date(100.0));
}

TEST_F(UserDefaultsFile, FailedWriteIsReportedAndKeepsTheValueInMemory)
{
    // A regular file stands where the store needs a folder, so creating the path fails whatever
    // rights the test runs with.
    ASSERT_TRUE(platform::writeFileAtomically(dir / "blocker", "a file, not a folder"));
    UserDefaults defaults(dir / "blocker" / "defaults.json");

    CapturingLogSink log;
    defaults.set("a", 1);
    EXPECT_FALSE(defaults.lastWriteSucceeded());
    // Memory is not rolled back when the write fails, so the program goes on with the new value.
    EXPECT_EQ(defaults.integer("a"), 1);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0].rfind("defaults file not written: ", 0), 0u);
}

// Whatever stands in place of the file, the start goes on at once with an empty store; what
// was there is set aside, never written over, with one line.
TEST_F(UserDefaultsFile, HostileFilesAreSetAsideWithoutReadingThem)
{
    using Read = nulva::test::HostileFile::Read;
    for (const auto& hostile : nulva::test::hostileFiles()) {
        SCOPED_TRACE(nulva::test::describe(hostile));
        // Starts each case from an empty folder, since the previous one left a set-aside copy and
        // a fresh defaults file.
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::create_directories(file.parent_path());
        // The bound is passed along so that a case can be built around the size limit of this
        // store.
        hostile.make(file, UserDefaults::maxFileBytes);

        CapturingLogSink log;
        UserDefaults defaults(file);
        EXPECT_TRUE(defaults.keys().empty());
        // Some cases amount to there being no file at all. They are treated like a first start:
        // nothing is logged and nothing set aside.
        if (hostile.read == Read::notFound) {
            EXPECT_TRUE(log.entries().empty());
            EXPECT_TRUE(setAsides().empty());
            continue;
        }
        ASSERT_EQ(setAsides().size(), 1u);
        // symlink_status looks at the link itself. With plain exists, a dangling link left in
        // place would pass as gone.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.messages()[0].rfind("defaults file unreadable, set aside as " + setAsides().front() + ": ", 0), 0u)
            << log.messages()[0];
        if (hostile.read == Read::tooDeepJson) {
            EXPECT_NE(log.messages()[0].find(": nested deeper than 64"), std::string::npos);
        }

        defaults.set("fresh", true);
        EXPECT_EQ(UserDefaults(file).boolValue("fresh"), true);
    }
}

// A 20 MiB value was taken and the whole file rewritten with it at every change: a value that
// would make the file larger than its bound is not stored, logged once.
TEST_F(UserDefaultsFile, AValueThatWouldPassTheBoundIsNotStored)
{
    UserDefaults defaults(file);
    defaults.set("nulva.quietApps", StringList{"org.gnome.Calls"});
    // Just within the bound is stored, and the file reads back whole.
    const std::size_t room = UserDefaults::maxFileBytes - std::filesystem::file_size(file) - 64;
    // The 64 bytes held back cover what the entry adds besides its text: key, quotes, separators
    // and indentation.
    defaults.set("nulva.big", std::string(room, 'y'));
    EXPECT_LE(std::filesystem::file_size(file), UserDefaults::maxFileBytes);

    CapturingLogSink log;
    // A hundred more bytes outweigh the 64 held back, so the file would end at least 36 bytes past
    // the bound. The second, identical attempt must add no line.
    for (int i = 0; i < 2; ++i)
        defaults.set("nulva.big", std::string(room + 100, 'z'));
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{"defaults value refused for \"nulva.big\": the file would pass 8388608 bytes"});
    // The earlier, smaller value survives on disk, and so does the unrelated list.
    const UserDefaults reloaded(file);
    EXPECT_EQ(reloaded.string("nulva.big"), std::string(room, 'y'));
    EXPECT_EQ(reloaded.stringList("nulva.quietApps"), StringList{"org.gnome.Calls"});
}

// A read-only or full folder failed every change, 14 to 18 lines a minute for ever: the first
// failure is told, then a count at each tenfold, then the recovery.
TEST_F(UserDefaultsFile, FailingWritesAreToldFirstCountedAndTheRecoveryToo)
{
    const auto folder = dir / "blocked";
    ASSERT_TRUE(platform::writeFileAtomically(folder, "a file where the folder should be"));
    UserDefaults defaults(folder / "defaults.json");
    CapturingLogSink log;
    // 150 failures give three lines: the 1st, the 10th and the 100th. The next would come at the
    // 1000th.
    for (int i = 0; i < 150; ++i)
        defaults.set("nulva.neckLoad", 0.5 + i);
    EXPECT_FALSE(defaults.lastWriteSucceeded());
    ASSERT_EQ(log.messages().size(), 3u);
    EXPECT_EQ(log.messages()[0].rfind("defaults file not written: ", 0), 0u) << log.messages()[0];
    EXPECT_EQ(log.messages()[1].rfind("defaults file still not written: 10 writes failed, the last: ", 0), 0u);
    EXPECT_EQ(log.messages()[2].rfind("defaults file still not written: 100 writes failed, the last: ", 0), 0u);

    // With the blocking file gone, the next change can create the folder and write. No retry runs
    // by itself; the set below is what brings the recovery.
    std::filesystem::remove(folder);
    defaults.set("nulva.neckLoad", 0.25);
    EXPECT_TRUE(defaults.lastWriteSucceeded());
    EXPECT_EQ(log.count("defaults file written again after 150 failed writes"), 1u);
    EXPECT_EQ(UserDefaults(folder / "defaults.json").doubleValue("nulva.neckLoad"), 0.25);
    // The recovery is told once. A further good write leaves the total at four lines: three
    // failures and one recovery.
    defaults.set("nulva.neckLoad", 0.5);
    EXPECT_EQ(log.messages().size(), 4u);
}

// An unreadable file in a read-only folder cannot be set aside, nor one with a value refused be
// copied aside: no write may replace it while it stays, the failures are told as above, and once
// the folder can be written it is set aside first.
TEST_F(UserDefaultsFile, AnUnreadableFileThatCannotBeSetAsideIsNeverWrittenOver)
{
    // The two cases differ in what is still known: from broken JSON nothing is kept, while with
    // one refused value the others live on in memory and must reach the disk later.
    const struct {
        const char* name;
        std::string bytes;
        // The lines that tell the refused values, before the hold.
        std::size_t refusals;
        std::string held;
        std::string failed;
    } cases[] = {
        {"not JSON", "{\"damaged", 0, "unreadable and not set aside, so not written over",
         "the unreadable file cannot be set aside: Read-only file system"},
        {"one value refused", R"({"nulva.onboardingCompleted": true, "x": null, "nulva.customThreshold": 20})", 1,
         "not copied aside, so not written over: 1 value refused",
         "the file cannot be copied aside: Read-only file system"},
    };
    const std::filesystem::path folder = file.parent_path();
    std::filesystem::create_directories(folder);
    for (const auto& unreadable : cases) {
        SCOPED_TRACE(unreadable.name);
        // Runs in a child process because the mounts change the process's view of the file system.
        // The result comes back as text: empty when all went well, a prefix of skip: when the
        // system does not permit the set-up.
        const std::string outcome = nulva::test::inChild([&]() -> std::string {
            // The new mount namespace is made private first, since a shared one would pass the
            // mounts below on to the rest of the system. The small tmpfs then gives a folder that
            // can be switched between read-only and writable.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") != 0)
                return "skip: no mount namespace of its own";
            if (!platform::writeFileAtomically(file, unreadable.bytes))
                return "cannot write the damaged file";
            // Switched only after the damaged file is in place. Mounting read-only also stops
            // root, whom plain permission bits would not.
            if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return "skip: cannot remount read-only";
            CapturingLogSink log;
            UserDefaults defaults(file);
            // Twelve changes pass the tenth failure but stay far from the hundredth, so the log
            // holds the hold itself, the first failure and the count at ten.
            for (int i = 0; i < 12; ++i)
                defaults.set("nulva.neckLoad", 0.5);
            std::string wrong;
            if (contentsOf(file) != unreadable.bytes)
                wrong += "written over; ";
            const auto lines = log.messages();
            // The lines about refused values come first, so the line that tells of the hold sits
            // at this index: 0 for broken JSON, 1 for one refused value.
            const std::size_t at = unreadable.refusals;
            if (lines.size() != at + 3 || lines[at].find(unreadable.held) == std::string::npos
                || lines[at + 1].find(unreadable.failed) == std::string::npos)
                wrong += "lines: " + testing::PrintToString(lines) + "; ";
            if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT, nullptr) != 0)
                return "cannot remount writable";
            // One change after the folder is writable has to do both steps, in this order: set the
            // old file aside, then write the new one. The other order would destroy the only copy.
            defaults.set("nulva.neckLoad", 0.25);
            const UserDefaults written(file);
            if (written.doubleValue("nulva.neckLoad") != 0.25)
                wrong += "not written once the folder can be; ";
            // Applies to the case with a refused value: the values kept in memory since the start
            // must be in the new file, and the refused one must not.
            if (at > 0
                && (written.boolValue("nulva.onboardingCompleted") != true
                    || written.doubleValue("nulva.customThreshold") != 20.0 || written.contains("x")))
                wrong += "the values kept are not what was written; ";
            const auto asides = setAsides();
            if (asides.size() != 1 || contentsOf(folder / asides.front()) != unreadable.bytes)
                wrong += "not set aside first; ";
            if (!log.contains("defaults file written again after 12 failed writes"))
                wrong += "no recovery line; ";
            return wrong;
        });
        // Skipping leaves the whole test, so a case that cannot be set up also ends the ones after
        // it.
        if (outcome.rfind("skip: ", 0) == 0)
            GTEST_SKIP() << outcome.substr(6);
        EXPECT_EQ(outcome, "");
    }
}

// Copies stamped in the future (or a clock set back) made the copy just set aside the one
// removed: it stays, and the copy written longest ago goes.
TEST_F(UserDefaultsFile, TheCopyJustSetAsideIsNeverTheOneRemoved)
{
    platform::VirtualRunLoop loop(Date(1796040000.0));
    std::filesystem::create_directories(file.parent_path());
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < 3; ++i) {
        const auto copy = file.parent_path() / ("defaults.json.20991231T00000" + std::to_string(i) + ".corrupt");
        ASSERT_TRUE(platform::writeFileAtomically(copy, "future " + std::to_string(i)));
        // Written three, two and one hours ago, so among these copies number 0 is the oldest both
        // by stamp and by time.
        std::filesystem::last_write_time(copy, now - std::chrono::hours(3 - i));
    }
    ASSERT_TRUE(platform::writeFileAtomically(file, "damaged now"));
    // Renamed, it keeps the time it was written: the oldest of all.
    std::filesystem::last_write_time(file, now - std::chrono::hours(24));
    CapturingLogSink log;
    UserDefaults defaults(file);

    const auto kept = setAsides();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(contentsOf(file.parent_path() / "defaults.json.20261130T120000.corrupt"), "damaged now");
    // The list is ordered by stamp, which puts today's copy ahead of those from 2099. Going by
    // stamp or by write time alone, it would have been the one removed; it stays because it was
    // just made.
    EXPECT_EQ(kept, (std::vector<std::string>{"defaults.json.20261130T120000.corrupt",
                                              "defaults.json.20991231T000001.corrupt",
                                              "defaults.json.20991231T000002.corrupt"}));
    EXPECT_EQ(log.count("oldest set-aside defaults file removed: defaults.json.20991231T000000.corrupt"), 1u);
}

// A storm of changes (pause, resume, over and over on the bus) rewrote and synced the whole file
// at each. Coalesced, every change is in memory at once, and the file is written once per burst,
// a second after the burst's first change, with the burst's last values.
TEST_F(UserDefaultsFile, ABurstOfChangesIsWrittenOnceASecondAfterItsFirst)
{
    platform::VirtualRunLoop loop;
    UserDefaults defaults(file);
    defaults.set("nulva.onboardingCompleted", true);
    // Created after the first set, which is still written at once, so the count below begins at
    // zero for the burst.
    Replacements writes(file);
    defaults.coalesceWrites(loop);

    // 900 steps of a millisecond make 0.9 seconds, just short of the delay. Odd steps remove the
    // key again, and since the last step is 899, it ends up absent.
    for (int i = 0; i < 900; ++i) {
        defaults.set("nulva.pausedUntil", Date(100.0 + i));
        ASSERT_EQ(defaults.date("nulva.pausedUntil"), Date(100.0 + i));
        if (i % 2 == 1)
            defaults.remove("nulva.pausedUntil");
        loop.advance(0.001);
    }
    defaults.set("nulva.neckLoad", 0.25);
    EXPECT_EQ(writes.count(), 0);
    // Another store on the same file still sees the state before the burst.
    EXPECT_FALSE(UserDefaults(file).contains("nulva.neckLoad"));

    // This takes the clock to 1.1 seconds after the first change, past the one write that is due.
    loop.advance(0.2);
    EXPECT_EQ(writes.count(), 1);
    const UserDefaults written(file);
    EXPECT_EQ(written.boolValue("nulva.onboardingCompleted"), true);
    EXPECT_FALSE(written.contains("nulva.pausedUntil"));
    EXPECT_EQ(written.doubleValue("nulva.neckLoad"), 0.25);
    loop.advance(60);
    EXPECT_EQ(writes.count(), 1) << "nothing changed since";

    // The next burst: once more, a second after its first change.
    defaults.set("nulva.pausedUntil", Date(5000.0));
    // 0.5 + 0.4 gives 0.9 seconds with no write, and 0.2 more brings it. Had the second change
    // restarted the delay, the write would not be due until 1.5 seconds and the count would still
    // be 1.
    loop.advance(0.5);
    defaults.set("nulva.neckLoad", 0.5);
    loop.advance(0.4);
    EXPECT_EQ(writes.count(), 1);
    loop.advance(0.2);
    EXPECT_EQ(writes.count(), 2);
    EXPECT_EQ(UserDefaults(file).date("nulva.pausedUntil"), Date(5000.0));
    EXPECT_EQ(UserDefaults(file).doubleValue("nulva.neckLoad"), 0.5);
}

// A quit, a signal, a logout or a lost display writes the changes still waiting before the
// program ends, whatever way it asks; so does a store that takes another's place.
TEST_F(UserDefaultsFile, TheChangesStillWaitingAreWrittenBeforeTheEnd)
{
    // Each way takes the owning pointer, so that one of them can destroy the store and another can
    // assign over it.
    const struct {
        const char* name;
        std::function<void(std::unique_ptr<UserDefaults>&)> end;
    } ways[] = {
        {"synchronize", [](std::unique_ptr<UserDefaults>& defaults) { defaults->synchronize(); }},
        {"stopCoalescing", [](std::unique_ptr<UserDefaults>& defaults) { defaults->stopCoalescing(); }},
        {"destroyed", [](std::unique_ptr<UserDefaults>& defaults) { defaults.reset(); }},
        {"assigned another", [](std::unique_ptr<UserDefaults>& defaults) { *defaults = UserDefaults(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        std::filesystem::remove(file);
        // Declared before the store, so it is destroyed after it: the store may still have a write
        // scheduled on this loop.
        platform::VirtualRunLoop loop;
        auto defaults = std::make_unique<UserDefaults>(file);
        defaults->coalesceWrites(loop);
        for (int i = 1; i <= 3; ++i)
            defaults->set("nulva.pausedUntil", Date(100.0 * i));
        // Watching starts after the three changes and before the end, so a count of 1 means they
        // were written together, and by the way under test.
        Replacements writes(file);
        way.end(defaults);
        EXPECT_EQ(writes.count(), 1);
        EXPECT_EQ(UserDefaults(file).date("nulva.pausedUntil"), Date(300.0));
        // Goes well past the one-second delay. A timer left behind would write a second time, or
        // reach into a store that no longer exists.
        loop.advance(5);
        EXPECT_EQ(writes.count(), 1) << "the write that was due is gone";
    }
    // Once no longer coalescing, each change is written at once again.
    platform::VirtualRunLoop loop;
    UserDefaults defaults(file);
    defaults.coalesceWrites(loop);
    defaults.stopCoalescing();
    defaults.set("nulva.neckLoad", 0.75);
    EXPECT_EQ(UserDefaults(file).doubleValue("nulva.neckLoad"), 0.75);
}

// setStandard hands back the pointer it replaces. The store here lives on the stack, so the
// previous one has to be put back before the test returns, or standard() would refer to a
// destroyed object.
TEST(UserDefaults, SetStandardInstallsAndRestores)
{
    UserDefaults mine;
    UserDefaults* previous = UserDefaults::setStandard(&mine);
    EXPECT_EQ(&UserDefaults::standard(), &mine);
    EXPECT_EQ(UserDefaults::setStandard(previous), &mine);
}

} // namespace
