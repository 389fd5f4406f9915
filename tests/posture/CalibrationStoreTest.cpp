/*
 * Checks how head calibrations are kept for each device and which one is in force. The store reads
 * a JSON table from the user defaults when it is made, and selectDevice, save, learn and forget
 * then change the baseline, its flags and the stored data. The tests write defaults by hand, make
 * a store, and look at its published values, the defaults and the log. Making a second store over
 * the same defaults stands for a restart. The later tests feed in damaged or implausible tables
 * and check that good entries survive.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SetAside.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/CalibrationStore.h"

namespace nulva {
namespace {

using nlohmann::json;
using platform::Date;

// Spelled out here, so a store that renamed its keys and thereby lost existing calibrations would
// fail. The first holds the table as JSON bytes, the second a device name as a string.
constexpr const char* devicesKey = "nulva.calibration.devices";
constexpr const char* lastDeviceKey = "nulva.calibration.lastDevice";

platform::Data bytes(const std::string& text)
{
    return platform::Data(text.begin(), text.end());
}

class CalibrationStoreTest : public testing::Test {
protected:
    CalibrationStore& makeStore()
    {
        // The old store is gone before the new one reads the defaults, as at a restart. References
        // and subscriptions from an earlier call should not be used afterwards.
        store.reset();
        store.emplace(defaults);
        return *store;
    }

    // Gives JSON null when the key is absent, which differs from the empty object left by
    // forget(). Data that is not JSON throws and so fails the test.
    json storedTable() const
    {
        const auto data = defaults.data(devicesKey);
        if (!data)
            return nullptr;
        return json::parse(data->begin(), data->end());
    }

    void storeTable(const json& table) { defaults.set(devicesKey, bytes(table.dump())); }

    // An entry as the store writes it; date in seconds since 2001.
    static json entry(double pitch, double roll, double date, std::optional<bool> learned = std::nullopt)
    {
        // Without a value for learned the member is left out altogether, as in entries carried
        // over from the single baseline.
        json e = {{"pitch", pitch}, {"roll", roll}, {"date", date}};
        if (learned)
            e["learned"] = *learned;
        return e;
    }

    // Reads whichever store is current, and is empty when no baseline is in force.
    std::optional<double> baselinePitch() const
    {
        const auto& b = store->baseline().value();
        return b ? std::optional<double>(b->pitch) : std::nullopt;
    }

    platform::VirtualRunLoop loop;
    // Stands before the store, so that messages logged while the store is being made are captured
    // too.
    platform::CapturingLogSink log;
    platform::UserDefaults defaults;
    // Declared after the defaults it writes to, so it is destroyed before them.
    std::optional<CalibrationStore> store;
};

TEST_F(CalibrationStoreTest, FirstLaunchHasNoBaselineAndWritesNothing)
{
    CalibrationStore& s = makeStore();
    EXPECT_FALSE(s.baseline().value());
    EXPECT_FALSE(s.calibratedAt().value());
    EXPECT_FALSE(s.isLearned().value());
    EXPECT_FALSE(s.isBorrowed().value());
    // Not even an empty table is written before there is something to keep.
    EXPECT_TRUE(defaults.keys().empty());
}

TEST_F(CalibrationStoreTest, SingleBaselineOfEarlierVersionsIsCarriedOverOnce)
{
    defaults.set("nulva.calibration.pitch", -4.5);
    defaults.set("nulva.calibration.roll", 1.25);
    defaults.set("nulva.calibration.date", Date(1700000000));
    CalibrationStore& s = makeStore();

    ASSERT_TRUE(s.baseline().value());
    EXPECT_EQ(*s.baseline().value(), (HeadAttitude{-4.5, 1.25, 0}));
    EXPECT_EQ(s.calibratedAt().value(), Date(1700000000));
    EXPECT_FALSE(s.isLearned().value());
    EXPECT_EQ(defaults.string(lastDeviceKey), "-");
    const json table = storedTable();
    // Date counts from 1970 and the table from 2001, so 1700000000 is stored as 721692800. The
    // name "-" stands for a calibration without a device name.
    EXPECT_EQ(table, json({{"-", entry(-4.5, 1.25, 1700000000 - Date::referenceDateOffset)}}));
    EXPECT_FALSE(table["-"].contains("learned"));
    // Removing the old keys is what makes the move happen only once.
    for (const char* legacy : {"nulva.calibration.pitch", "nulva.calibration.roll", "nulva.calibration.date"})
        EXPECT_FALSE(defaults.contains(legacy)) << legacy;
}

TEST_F(CalibrationStoreTest, LegacyValuesMissingOrOfAnotherTypeGetDefaults)
{
    defaults.set("nulva.calibration.pitch", 3.0);
    // Text where a date belongs counts as missing, so the current time is used; the missing roll
    // becomes 0.
    defaults.set("nulva.calibration.date", "yesterday");
    CalibrationStore& s = makeStore();
    EXPECT_EQ(*s.baseline().value(), (HeadAttitude{3, 0, 0}));
    EXPECT_EQ(s.calibratedAt().value(), loop.now());
}

TEST_F(CalibrationStoreTest, LegacyKeysAreDroppedWithoutTouchingAnExistingTable)
{
    const json table = {{"Pods", entry(2, 3, 100, true)}};
    storeTable(table);
    defaults.set("nulva.calibration.pitch", 9.0);
    defaults.set("nulva.calibration.roll", 9.0);
    makeStore();
    // An existing table wins over the old single baseline: the 9.0 values are dropped and not
    // merged in.
    EXPECT_EQ(storedTable(), table);
    EXPECT_FALSE(defaults.contains("nulva.calibration.pitch"));
    EXPECT_FALSE(defaults.contains("nulva.calibration.roll"));
    EXPECT_EQ(baselinePitch(), 2);
}

TEST_F(CalibrationStoreTest, ChoosesOwnThenLastThenNewestEntry)
{
    struct Case {
        const char* name;
        json table;
        std::optional<std::string> lastDevice;
        std::optional<std::string> select; // nullopt: selectDevice without a name
        double expectedPitch;
        bool borrowed;
    };
    // By date A is the newest, then C, then B. With "gone" as the last device the choice for Z
    // therefore falls to A and its pitch of 1.
    const json three = {{"A", entry(1, 0, 300)}, {"B", entry(2, 0, 100)}, {"C", entry(3, 0, 200)}};
    const std::vector<Case> cases = {
        {"own entry", three, "A", "B", 2, false},
        {"last device of another name", three, "C", "Z", 3, true},
        {"newest when the last device has no entry", three, "gone", "Z", 1, true},
        {"newest when there is no last device", three, std::nullopt, "Z", 1, true},
        {"no name uses the '-' entry, not borrowed", {{"-", entry(5, 0, 1)}, {"A", entry(1, 0, 9)}}, "A",
            std::nullopt, 5, false},
        {"no name without a '-' entry is not borrowed either", three, "B", std::nullopt, 2, false},
    };
    for (const Case& c : cases) {
        // Each case starts from empty defaults, so no table or last device is left from the one
        // before.
        defaults = platform::UserDefaults();
        storeTable(c.table);
        if (c.lastDevice)
            defaults.set(lastDeviceKey, *c.lastDevice);
        CalibrationStore& s = makeStore();
        // The store has already picked a baseline when it was made; this call has to choose again
        // for the given name.
        s.selectDevice(c.select);
        EXPECT_EQ(baselinePitch(), c.expectedPitch) << c.name;
        EXPECT_EQ(s.isBorrowed().value(), c.borrowed) << c.name;
        // Borrowing does not move the last device.
        if (c.borrowed) {
            // With no last device stored both sides are empty, so this also checks that borrowing
            // does not create the key.
            EXPECT_EQ(defaults.string(lastDeviceKey), c.lastDevice) << c.name;
        }
    }
}

TEST_F(CalibrationStoreTest, SelectingADeviceWithItsOwnEntryMakesItTheLastDevice)
{
    storeTable({{"A", entry(1, 0, 1)}, {"B", entry(2, 0, 2)}});
    defaults.set(lastDeviceKey, "A");
    const json before = storedTable();
    CalibrationStore& s = makeStore();
    s.selectDevice("B");
    EXPECT_EQ(defaults.string(lastDeviceKey), "B");
    EXPECT_EQ(storedTable(), before); // the table itself is not rewritten
}

TEST_F(CalibrationStoreTest, SelectingTheCurrentDeviceAgainDoesNothing)
{
    CalibrationStore& s = makeStore();
    s.selectDevice("A");
    std::vector<std::optional<HeadAttitude>> seen;
    // A new subscriber is first sent the current value, and dropFirst leaves only later changes to
    // be counted.
    platform::AnyCancellable c = s.baseline().publisher().dropFirst().sink(
        [&](const std::optional<HeadAttitude>& b) { seen.push_back(b); });
    // The table changes behind the store's back; selecting "A" again must not republish.
    storeTable({{"A", entry(7, 0, 1)}});
    s.selectDevice("A");
    EXPECT_TRUE(seen.empty());
}

TEST_F(CalibrationStoreTest, SaveIsAManualCalibrationOfTheCurrentDevice)
{
    CalibrationStore& s = makeStore();
    std::vector<HeadAttitude> manual;
    platform::AnyCancellable c = s.manualCalibration().sink([&](const HeadAttitude& a) { manual.push_back(a); });

    // The third component goes out with the manual calibration but not into the baseline, where it
    // is 0: 45 is sent and 0 is kept.
    s.save(HeadAttitude{-3, 2, 45}); // never selected, no last device: stored as "-"
    EXPECT_EQ(manual, std::vector<HeadAttitude>{(HeadAttitude{-3, 2, 45})});
    EXPECT_EQ(*s.baseline().value(), (HeadAttitude{-3, 2, 0}));
    EXPECT_FALSE(s.isLearned().value());
    EXPECT_FALSE(s.lastChangeWasLearned());
    EXPECT_EQ(defaults.string(lastDeviceKey), "-");
    EXPECT_EQ(storedTable(), json({{"-", entry(-3, 2, loop.now().timeIntervalSinceReferenceDate(), false)}}));
    // The log tells that a calibration took place but hides the value.
    EXPECT_TRUE(log.contains("calibrated pitch=<private>"));

    // A manual calibration replaces a learned entry of the same device.
    s.selectDevice("Pods");
    // Pods has no entry of its own yet, so this creates a learned one for the save below to
    // replace.
    s.learn(1, 1);
    EXPECT_TRUE(s.isLearned().value());
    s.save(HeadAttitude{4, 0, 0});
    EXPECT_FALSE(s.isLearned().value());
    EXPECT_EQ(storedTable()["Pods"]["learned"], false);
}

TEST_F(CalibrationStoreTest, LearnKeepsTheKindOfAnExistingEntry)
{
    CalibrationStore& s = makeStore();
    s.selectDevice("Pods");
    s.learn(5, 1);
    EXPECT_TRUE(s.isLearned().value());
    EXPECT_FALSE(s.isBorrowed().value());
    // The first learned value creates the entry and does not count as a learned change. Only the
    // second, which moves an existing entry, does.
    EXPECT_FALSE(s.lastChangeWasLearned());
    s.learn(6, 1);
    EXPECT_TRUE(s.lastChangeWasLearned());
    EXPECT_EQ(baselinePitch(), 6);

    // A learned drift of a manual calibration stays a manual calibration.
    s.selectDevice("Studio");
    s.save(HeadAttitude{0, 0, 0});
    // The pitch moves from 0 to 2, but the entry keeps the kind it was given by save().
    s.learn(2, 0);
    EXPECT_EQ(baselinePitch(), 2);
    EXPECT_FALSE(s.isLearned().value());
    EXPECT_EQ(storedTable()["Studio"]["learned"], false);

    // So does one of an entry carried over from earlier versions.
    defaults = platform::UserDefaults();
    storeTable({{"-", entry(1, 1, 1)}});
    CalibrationStore& carried = makeStore();
    // No device is selected, so the value goes to the "-" entry. That entry had no learned member,
    // and the write adds it as false.
    carried.learn(3, 3);
    EXPECT_FALSE(carried.isLearned().value());
    EXPECT_EQ(storedTable()["-"]["learned"], false);
}

TEST_F(CalibrationStoreTest, ForgetDropsEverythingAndLearningStartsOver)
{
    CalibrationStore& s = makeStore();
    s.selectDevice("Pods");
    s.save(HeadAttitude{1, 1, 0});
    int forgotten = 0;
    platform::AnyCancellable c = s.forgotten().sink([&](const platform::Unit&) { ++forgotten; });

    s.forget();
    EXPECT_EQ(forgotten, 1);
    EXPECT_FALSE(s.baseline().value());
    EXPECT_FALSE(s.isLearned().value());
    EXPECT_FALSE(s.isBorrowed().value());
    // The table is stored as an empty object and not removed, unlike the last device below.
    EXPECT_EQ(storedTable(), json::object());
    EXPECT_FALSE(defaults.contains(lastDeviceKey));
    // Forgetting drops the data but not the selection, so the next learned value still goes to
    // Pods.
    EXPECT_EQ(s.device(), "Pods");

    s.learn(2, 2);
    EXPECT_TRUE(s.isLearned().value());
    // No entry was left to move, so this again counts as the first one.
    EXPECT_FALSE(s.lastChangeWasLearned());
}

TEST_F(CalibrationStoreTest, PublishesOnlyChangesInAFixedOrder)
{
    CalibrationStore& s = makeStore();
    std::vector<std::string> events;
    std::vector<platform::AnyCancellable> subs;
    // Each subscriber skips its current value, so the list holds changes only, in the order in
    // which they are sent.
    s.baseline().publisher().dropFirst().sink([&](const auto&) { events.push_back("baseline"); }).store(subs);
    s.calibratedAt().publisher().dropFirst().sink([&](const auto&) { events.push_back("calibratedAt"); }).store(subs);
    s.isLearned().publisher().dropFirst().sink([&](const auto&) { events.push_back("isLearned"); }).store(subs);
    s.isBorrowed().publisher().dropFirst().sink([&](const auto&) { events.push_back("isBorrowed"); }).store(subs);

    // With an empty table there is nothing to use or borrow, so no value changes.
    s.selectDevice("A");
    EXPECT_TRUE(events.empty());
    s.learn(1, 1);
    // The borrowed flag was false and stays so, hence it is not sent.
    EXPECT_EQ(events, (std::vector<std::string>{"baseline", "calibratedAt", "isLearned"}));
    events.clear();
    s.selectDevice("B"); // borrows A's entry: only the flag changes
    EXPECT_EQ(events, std::vector<std::string>{"isBorrowed"});
    events.clear();
    s.selectDevice("A");
    s.selectDevice("B");
    // Going back to A clears the flag and going to B sets it again. The baseline is the same for
    // both, so it is not sent.
    EXPECT_EQ(events, (std::vector<std::string>{"isBorrowed", "isBorrowed"}));
}

TEST_F(CalibrationStoreTest, StoredTableSurvivesARestartExactly)
{
    CalibrationStore& s = makeStore();
    // Bytes outside ASCII, quotes and a backslash all need care when the name becomes a JSON key.
    const std::string name = "Ana\xe2\x80\x99s \"Pods\" \\ Pro";
    s.selectDevice(name);
    // The long fraction shows that numbers come back exactly, not merely to a few digits.
    s.save(HeadAttitude{-7.123456789012345, 0.1, 0});
    loop.advance(1.5);
    s.selectDevice("Other");
    s.learn(2.5, -1);

    CalibrationStore& again = makeStore();
    again.selectDevice(name);
    EXPECT_EQ(*again.baseline().value(), (HeadAttitude{-7.123456789012345, 0.1, 0}));
    EXPECT_FALSE(again.isLearned().value());
    again.selectDevice("Other");
    EXPECT_EQ(*again.baseline().value(), (HeadAttitude{2.5, -1, 0}));
    // The clock has not moved since Other was learned, so its date is still the current time. The
    // earlier advance keeps it apart from the date of the first device.
    EXPECT_EQ(again.calibratedAt().value(), loop.now());
    EXPECT_TRUE(again.isLearned().value());
}

// A table that does not read at all counts as empty, but it may be all the user had: it is
// kept under a key of its own, told once, and later calibrations cannot write over it.
TEST_F(CalibrationStoreTest, AnUndecodableTableCountsAsEmptyAndIsKeptApart)
{
    // Nothing at all, text that is not JSON, JSON of the wrong kind, an object cut off before its
    // last brace, and arrays nested a hundred deep.
    const std::vector<std::string> broken = {
        "",
        "not json",
        "[]",
        "\"a string\"",
        "{\"A\": {\"pitch\": 1, \"roll\": 2, \"date\": 3}",
        std::string(100, '[') + std::string(100, ']'),
    };
    // The name contains the time. The virtual clock stands still in this test, so every round sets
    // the table aside under the same key.
    const std::string aside = "nulva.calibration.devices."
        + platform::setAside::stamp(platform::Calendar::current(), loop.now()) + ".corrupt";
    for (const std::string& text : broken) {
        SCOPED_TRACE(text);
        defaults = platform::UserDefaults();
        log.clear();
        defaults.set(devicesKey, bytes(text));
        CalibrationStore& s = makeStore();
        EXPECT_FALSE(s.baseline().value());
        // The unreadable table is moved and not copied, so its old key is free for the next save.
        EXPECT_FALSE(defaults.contains(devicesKey));
        EXPECT_EQ(defaults.data(aside), bytes(text));
        EXPECT_EQ(log.messages(), std::vector<std::string>{"calibration table unreadable, kept as " + aside});

        s.selectDevice("Pods");
        s.learn(1.5, -2);
        EXPECT_EQ(defaults.data(aside), bytes(text));
        ASSERT_TRUE(storedTable().contains("Pods"));
        // The table is now the good one written by learn(), so this start finds nothing to set
        // aside and logs no second message.
        makeStore();
        EXPECT_EQ(defaults.data(aside), bytes(text)) << "kept, not set aside again";
        EXPECT_EQ(log.messages().size(), 1u);
    }

    // A key of another kind is kept alike.
    defaults = platform::UserDefaults();
    // A string where bytes belong keeps its own type under the new key.
    defaults.set(devicesKey, "text");
    makeStore();
    EXPECT_EQ(defaults.string(aside), "text");

    // Unknown members and a null "learned" are fine.
    defaults = platform::UserDefaults();
    defaults.set(devicesKey, bytes("{\"A\": {\"pitch\": 1, \"roll\": 2, \"date\": 3, \"learned\": null, \"x\": [1]}}"));
    CalibrationStore& s = makeStore();
    ASSERT_TRUE(s.baseline().value());
    // A null learned member reads as absent, so the entry counts as a manual calibration.
    EXPECT_FALSE(s.isLearned().value());
}

// One entry of the wrong type made the whole table unreadable and cost every device its
// baseline: it is refused alone, as an implausible one is, and the table as stored is kept once
// under a key of its own before the rest is written back, so no later save loses it.
TEST_F(CalibrationStoreTest, AnEntryOfTheWrongTypeIsRefusedAloneAndTheTableKeptAsideOnce)
{
    // Each row gives the text of one bad entry, which is put beside a good one, and the reason the
    // log should name. The last row has the right types but a pitch just past 180.
    const struct {
        const char* name;
        std::string entry;
        const char* reason;
    } rows[] = {
        {"a number", "1", "wrongly typed"},
        {"null", "null", "wrongly typed"},
        {"an array", "[1, 2, 3]", "wrongly typed"},
        {"date missing", R"({"pitch": 1, "roll": 2})", "wrongly typed"},
        {"pitch a string", R"({"pitch": "1", "roll": 2, "date": 3})", "wrongly typed"},
        {"roll a bool", R"({"pitch": 1, "roll": true, "date": 3})", "wrongly typed"},
        {"date an object", R"({"pitch": 1, "roll": 2, "date": {}})", "wrongly typed"},
        {"learned a string", R"({"pitch": 1, "roll": 2, "date": 3, "learned": "yes"})", "wrongly typed"},
        {"beyond half a turn", R"({"pitch": 181, "roll": 2, "date": 3})", "implausible"},
    };
    const std::string aside = "nulva.calibration.devices."
        + platform::setAside::stamp(platform::Calendar::current(), loop.now()) + ".corrupt";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        defaults = platform::UserDefaults();
        log.clear();
        const std::string text = R"({"bad": )" + row.entry
            + R"(, "good": {"pitch": -4.5, "roll": 1, "date": 700000000, "learned": true}})";
        defaults.set(devicesKey, bytes(text));
        // The last device points at the refused entry, so the store cannot rely on it having one.
        defaults.set(lastDeviceKey, "bad");

        CalibrationStore& s = makeStore();
        s.selectDevice("good");
        EXPECT_EQ(baselinePitch(), -4.5);
        EXPECT_TRUE(s.isLearned().value());
        // The kept copy is the original text byte for byte, bad entry included.
        EXPECT_EQ(defaults.data(aside), bytes(text));
        // The bad entry has left the working table before any new calibration is made.
        EXPECT_EQ(storedTable(), json({{"good", entry(-4.5, 1, 700000000, true)}}));
        EXPECT_EQ(log.messages(), (std::vector<std::string>{"calibration table: 1 of 2 entries refused, "
                                                                + std::string(row.reason),
                                                            "calibration table as stored kept as " + aside}));

        s.selectDevice("bad");
        // Its entry was refused, so the device counts as one without its own and borrows the good
        // one.
        EXPECT_TRUE(s.isBorrowed().value());
        s.learn(2, 0);
        CalibrationStore& again = makeStore();
        again.selectDevice("good");
        EXPECT_EQ(baselinePitch(), -4.5);
        EXPECT_EQ(defaults.data(aside), bytes(text)) << "kept, not set aside again";
        // Still the two messages of the first start: the table written back reads without
        // complaint.
        EXPECT_EQ(log.messages().size(), 2u);
    }
}

// A number the reader cannot hold (1e999) or none (null) made the whole table read as empty,
// silently, and the next learned baseline wrote over every other device's: it costs only its
// own entry, as any value of the wrong type does.
TEST_F(CalibrationStoreTest, AnUnreadableNumberRefusesOnlyItsEntry)
{
    // Four entries are refused: "-" for its pitch, "tiny" for its roll, "none" for the null and
    // "when" for its date. The last entry has 1e999 only inside its name, which must come through
    // unchanged.
    defaults.set(devicesKey, bytes(R"({"-":{"pitch":1e999,"roll":0.5,"date":700000000},)"
                                   R"("good":{"pitch":-4.4,"roll":1,"date":700000000,"learned":true},)"
                                   R"("tiny":{"pitch":1e-999,"roll":-1E+999,"date":700000000},)"
                                   R"("none":{"pitch":null,"roll":0,"date":700000000},)"
                                   R"("when":{"pitch":2,"roll":0,"date":-1e999},)"
                                   R"("name \"1e999\" in text":{"pitch":3,"roll":0,"date":700000000}})"));
    CalibrationStore& s = makeStore();
    s.selectDevice("good");
    EXPECT_EQ(baselinePitch(), -4.4);
    s.selectDevice("name \"1e999\" in text");
    EXPECT_EQ(baselinePitch(), 3);
    EXPECT_EQ(log.count("calibration table: 4 of 6 entries refused, wrongly typed"), 1u);

    // The demo relearns its own: the other device keeps its baseline.
    s.selectDevice(std::nullopt);
    s.learn(-3, 0);
    const json table = storedTable();
    // Two entries survived the reading and the new "-" makes three.
    EXPECT_EQ(table.size(), 3u) << table.dump();
    ASSERT_TRUE(table.contains("good")) << table.dump();
    EXPECT_EQ(table["good"]["pitch"], -4.4);
    EXPECT_EQ(table["-"]["pitch"], -3);
}

// A value that JSON cannot hold would make the whole stored table unreadable at the next
// start, costing every device its baseline: it is refused and logged, and nothing changes.
TEST_F(CalibrationStoreTest, NonFiniteBaselineIsNeverWritten)
{
    CalibrationStore& s = makeStore();
    s.selectDevice("A");
    s.save(HeadAttitude{1, 2, 0});
    s.selectDevice("B");
    s.learn(3, 4);
    const json before = storedTable();

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    int manual = 0;
    platform::AnyCancellable c = s.manualCalibration().sink([&](const HeadAttitude&) { ++manual; });
    // B already has an entry, which these calls must leave alone. For C further down there is
    // none, and none may be created.
    s.learn(nan, 0);
    s.learn(0, -inf);
    s.save(HeadAttitude{inf, 0, 0});
    s.selectDevice("C");
    s.learn(nan, nan);

    EXPECT_EQ(manual, 0);
    EXPECT_EQ(storedTable(), before);
    // Two refusals for B and one for C; the refused save has its own message.
    EXPECT_EQ(log.count("learned baseline refused: not finite"), 3u);
    EXPECT_EQ(log.count("calibration refused: not finite"), 1u);

    CalibrationStore& again = makeStore();
    again.selectDevice("A");
    EXPECT_EQ(baselinePitch(), 1);
    again.selectDevice("B");
    EXPECT_EQ(baselinePitch(), 3);

    // Nor does a non-finite legacy value get carried over.
    defaults = platform::UserDefaults();
    defaults.set("nulva.calibration.pitch", nan);
    makeStore();
    EXPECT_FALSE(store->baseline().value());
    EXPECT_FALSE(defaults.contains(devicesKey));
    // The old key is dropped even though its value was not taken over, so it is not looked at
    // again.
    EXPECT_FALSE(defaults.contains("nulva.calibration.pitch"));
}

// A table that reads but holds a pose no head can take (1e308 made an upright wearer a
// sloucher): that entry alone is refused, once logged without values, and is gone at the next
// write; the other devices keep theirs.
TEST_F(CalibrationStoreTest, ImplausibleEntriesAreRefusedAloneAndTheOthersKept)
{
    // A, C and D are refused. E sits exactly at −180 and 180 and is kept, so the limit itself
    // still counts as plausible.
    defaults.set(devicesKey, bytes(R"({"A": {"pitch": 1e308, "roll": 0, "date": 700000000},
                                       "B": {"pitch": -4, "roll": 1, "date": 700000000, "learned": true},
                                       "C": {"pitch": 2, "roll": 7e307, "date": 700000000},
                                       "D": {"pitch": 181, "roll": 0, "date": 700000000},
                                       "E": {"pitch": -180, "roll": 180, "date": 700000000}})"));
    defaults.set(lastDeviceKey, "A");
    defaults.set("nulva.other", "kept");

    CalibrationStore& s = makeStore();
    s.selectDevice("A");
    ASSERT_TRUE(s.baseline().value());
    EXPECT_NE(s.baseline().value()->pitch, 1e308) << "the refused entry is not in force";
    // A lost its entry and now borrows another device's.
    EXPECT_TRUE(s.isBorrowed().value());
    s.selectDevice("B");
    EXPECT_EQ(baselinePitch(), -4);
    s.selectDevice("E");
    EXPECT_EQ(baselinePitch(), -180);
    EXPECT_EQ(log.count("calibration table: 3 of 5 entries refused, implausible"), 1u);
    // Printed, 1e308 and 7e307 would both contain "e+30", so one search finds either value in the
    // log.
    for (const std::string& line : log.messages())
        EXPECT_EQ(line.find("e+30"), std::string::npos) << line;
    EXPECT_EQ(defaults.string("nulva.other"), "kept");

    // Learning for A writes the table without the refused entries.
    s.selectDevice("A");
    s.learn(-3, 0.5);
    const json table = storedTable();
    // B and E from the old table and the new entry for A.
    EXPECT_EQ(table.size(), 3u) << table.dump();
    EXPECT_TRUE(table.contains("A") && table.contains("B") && table.contains("E")) << table.dump();
    EXPECT_EQ(table["A"]["roll"], 0.5);

    // Nor does a calibration or a learned value beyond half a turn get in.
    s.learn(0, 200);
    s.save(HeadAttitude{-181, 0, 0});
    // Both values were refused, so the entry just learned for A stands as it was.
    EXPECT_EQ(storedTable(), table);
    EXPECT_EQ(log.count("learned baseline refused: beyond half a turn"), 1u);
    EXPECT_EQ(log.count("calibration refused: beyond half a turn"), 1u);
}

// Seeded random damage of a good table: the reader never crashes, and whatever it made of
// the input, the table it writes after a change reads back.
TEST_F(CalibrationStoreTest, DamagedTablesNeverCrashAndWhatIsWrittenReadsBack)
{
    // Good tables to start from: two devices with the learned member, one without it, and no
    // device at all.
    const std::vector<std::string> seeds = {
        json({{"AirPods Pro", entry(-3.5, 1, 700000000, true)}, {"-", entry(2, -1, 1, false)}}).dump(),
        json({{"X", entry(0, 0, 0)}}).dump(),
        "{}",
    };
    // Pieces that are awkward for a JSON reader, such as a number too large for a double, an
    // integer one past the signed 64-bit range, half of a surrogate pair and a byte that is not
    // valid UTF-8.
    const char* const tokens[] = {"null", "true", "1e309", "-0", "\"\"", "{}", "[]", "\"\\ud800\"", "9223372036854775808",
        "\xff", ",", ":", "\"learned\":1"};
    // The fixed seed makes a failing round come up again, and the messages below show its input.
    std::mt19937 rng(20261212);
    for (int i = 0; i < 3000; ++i) {
        std::string text = seeds[rng() % seeds.size()];
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The end of the text is a possible place too, so pieces can also be appended.
            const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
            switch (rng() % 4) {
            case 0:
                // Earlier edits may have emptied the text, and a remainder by its size of zero
                // would be undefined. The erase below has the same guard.
                if (!text.empty())
                    text[rng() % text.size()] = char(rng());
                break;
            case 1:
                if (!text.empty())
                    text.erase(rng() % text.size(), 1 + rng() % 8);
                break;
            case 2:
                text.insert(at, tokens[rng() % std::size(tokens)]);
                break;
            default:
                // Copies up to 15 characters from elsewhere in the text, which can repeat names,
                // members or braces.
                text.insert(at, text.substr(rng() % (text.size() + 1), rng() % 16));
                break;
            }
        }
        defaults = platform::UserDefaults();
        defaults.set(devicesKey, bytes(text));
        CalibrationStore& s = makeStore();
        s.selectDevice("Pods");
        // Whatever was left of the table, the new entry must go in and be found by the next store.
        s.learn(1.5, -2);
        CalibrationStore& again = makeStore();
        again.selectDevice("Pods");
        ASSERT_TRUE(again.baseline().value()) << "input: " << text;
        ASSERT_EQ(*again.baseline().value(), (HeadAttitude{1.5, -2, 0})) << "input: " << text;
    }
}

} // namespace
} // namespace nulva
