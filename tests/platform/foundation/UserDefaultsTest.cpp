#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SetAside.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using platform::CapturingLogSink;
using platform::Data;
using platform::Date;
using platform::LogLevel;
using platform::StringList;
using platform::UserDefaults;

namespace {

std::string contentsOf(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class UserDefaultsFile : public ::testing::Test {
protected:
    // The set-asides of the defaults file, oldest first.
    std::vector<std::string> setAsides() const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error))
            names.push_back(entry.path().filename().string());
        return platform::setAside::existing("defaults.json", names);
    }

    nulva::test::TempFolder dir;
    nulva::test::ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    nulva::test::ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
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
    EXPECT_EQ(defaults.keys(), (std::vector<std::string>{"apps", "blob", "flag", "name", "ratio", "when"}));
}

TEST_F(UserDefaultsFile, EveryTypeSurvivesAReload)
{
    Data allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes.push_back(static_cast<std::uint8_t>(b));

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
    EXPECT_FALSE(std::filesystem::exists(file));

    defaults.set("a", 1);
    EXPECT_EQ(UserDefaults(file).integer("a"), 1);
    defaults.set("a", "two");
    EXPECT_EQ(UserDefaults(file).string("a"), "two");
    defaults.remove("a");
    EXPECT_FALSE(UserDefaults(file).contains("a"));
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
    const std::vector<Damage> table{
        {"truncated JSON", R"({"nulva.neckLoad": 12.5, "nulva.sensitivity": "bal)"},
        {"array at top level", R"([1, 2, 3])"},
        {"number at top level", "42"},
        {"empty file", ""},
        {"unknown $-object", R"({"ok": true, "x": {"$blob": 1}})"},
        {"$date with text", R"({"x": {"$date": "yesterday"}})"},
        {"$data not base64", R"({"x": {"$data": "***"}})"},
        {"null value", R"({"x": null})"},
        {"list of numbers", R"({"x": ["a", 1]})"},
        {"integer beyond 64 bits", R"({"x": 18446744073709551615})"},
        {"binary garbage", std::string("\x00\xff\xfe{\x01\"\x80", 7)},
    };
    for (const auto& damage : table) {
        SCOPED_TRACE(damage.name);
        for (const std::string& old : setAsides())
            std::filesystem::remove(file.parent_path() / old);
        ASSERT_TRUE(platform::writeFileAtomically(file, damage.bytes));

        CapturingLogSink log;
        UserDefaults defaults(file);

        EXPECT_TRUE(defaults.keys().empty());
        EXPECT_FALSE(std::filesystem::exists(file));
        ASSERT_EQ(setAsides().size(), 1u);
        const std::filesystem::path corrupt = file.parent_path() / setAsides().front();
        EXPECT_EQ(contentsOf(corrupt), damage.bytes);
        const auto entries = log.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, LogLevel::error);
        EXPECT_EQ(entries[0].subsystem, "studio.quorvale.Nulva");
        EXPECT_EQ(entries[0].category, "app");
        EXPECT_EQ(entries[0].message.rfind("defaults file unreadable, set aside as " + setAsides().front() + ": ", 0), 0u)
            << entries[0].message;

        // The store works afresh and leaves the set-aside copy alone.
        defaults.set("fresh", true);
        EXPECT_EQ(UserDefaults(file).boolValue("fresh"), true);
        EXPECT_EQ(contentsOf(corrupt), damage.bytes);
    }
}

// A file damaged again must not cost the first, maybe recoverable, copy: each set-aside has a
// name of its own, and past three the oldest goes, logged.
TEST_F(UserDefaultsFile, EachDamagedFileIsKeptUnderItsOwnNameTheNewestThreeStay)
{
    platform::VirtualRunLoop loop(Date(1796040000.0));
    ASSERT_TRUE(platform::writeFileAtomically(file.string() + ".corrupt", "from an earlier version"));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(platform::writeFileAtomically(file, "damaged " + std::to_string(i)));
        UserDefaults defaults(file);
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

// Ten megabytes of garbage made one ten-megabyte journal line, raw bytes and all.
TEST_F(UserDefaultsFile, AHugeDamagedFileIsToldInAShortLine)
{
    std::string garbage = "{\"nulva.key\": ";
    for (std::size_t i = 0; garbage.size() < 10'000'000; ++i)
        garbage += char(0x80 + i % 0x7f);
    for (const std::string& bytes : {garbage, "{\"" + std::string(10'000'000, 'k') + "\": {\"$x\": 1}}"}) {
        ASSERT_TRUE(platform::writeFileAtomically(file, bytes));
        CapturingLogSink log;
        UserDefaults defaults(file);
        ASSERT_EQ(log.entries().size(), 1u);
        const std::string line = log.entries()[0].message;
        EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
        EXPECT_TRUE(platform::isValidUtf8(line));
        EXPECT_EQ(line.find('\n'), std::string::npos);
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
    EXPECT_EQ(log.count("defaults value refused, not a finite number: load"), 2u);
    EXPECT_EQ(log.count("defaults value refused, not a finite number: when"), 1u);

    EXPECT_EQ(defaults.doubleValue("load"), 3.5);
    UserDefaults reloaded(file);
    EXPECT_EQ(reloaded.doubleValue("load"), 3.5);
    EXPECT_EQ(reloaded.date("when"), Date(100.0));
}

TEST_F(UserDefaultsFile, FailedWriteIsReportedAndKeepsTheValueInMemory)
{
    ASSERT_TRUE(platform::writeFileAtomically(dir / "blocker", "a file, not a folder"));
    UserDefaults defaults(dir / "blocker" / "defaults.json");

    CapturingLogSink log;
    defaults.set("a", 1);
    EXPECT_FALSE(defaults.lastWriteSucceeded());
    EXPECT_EQ(defaults.integer("a"), 1);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0].rfind("defaults file not written: ", 0), 0u);
}

TEST(UserDefaults, SetStandardInstallsAndRestores)
{
    UserDefaults mine;
    UserDefaults* previous = UserDefaults::setStandard(&mine);
    EXPECT_EQ(&UserDefaults::standard(), &mine);
    EXPECT_EQ(UserDefaults::setStandard(previous), &mine);
}

} // namespace
