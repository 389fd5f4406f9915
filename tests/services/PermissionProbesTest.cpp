/*
 * Tests the accessibility and automation probes against scripted backends, and the memory that
 * keeps automation answers between calls. Each probe uses a process-wide backend, which the
 * fixtures swap in and put back, so tests do not affect each other. The accessibility probe
 * combines a trust flag, a stored mark that the user was asked, and a live call to another
 * process. The automation probe maps result codes to a status, records the definite ones and falls
 * back on the record otherwise. Passing a null backend selects the Linux behaviour.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "services/AccessibilityProbe.h"
#include "services/AutomationGrantMemory.h"
#include "services/AutomationProbe.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ravozozerir;

class ScriptedAccessibility final : public AccessibilityBackend {
public:
    bool isProcessTrusted() override
    {
        ++trustReads;
        return trusted;
    }
    bool isProcessTrustedWithPrompt() override
    {
        ++prompts;
        return trusted;
    }
    // Equal to the first entry of applications, so the probe has to recognise its own process and
    // skip it.
    int processIdentifier() override { return 100; }
    std::vector<Application> runningApplications() override { return applications; }
    int copyRoleAttribute(int pid) override
    {
        // Recording the target shows both whether a live check was made and which process it
        // chose.
        liveTargets.push_back(pid);
        return liveResult;
    }

    bool trusted = false;
    int liveResult = 0;
    // The dock stands after another usable process on purpose: choosing 9 and not 7 shows a
    // preference, not just list order.
    std::vector<Application> applications{{100, "studio.quorvale.Nulva"}, {7, "org.gnome.Nautilus"},
                                          {9, "com.apple.dock"}};
    std::vector<int> liveTargets;
    int trustReads = 0;
    int prompts = 0;
};

class AccessibilityProbeTest : public ::testing::Test {
protected:
    AccessibilityProbeTest()
    {
        // Both setters return what was installed before. The destructor restores it, since
        // defaults is destroyed with the fixture and must not stay the standard store.
        previousDefaults = platform::UserDefaults::setStandard(&defaults);
        previousBackend = AccessibilityProbe::setBackend(backend);
    }
    ~AccessibilityProbeTest() override
    {
        AccessibilityProbe::setBackend(previousBackend);
        platform::UserDefaults::setStandard(previousDefaults);
    }
    // A missing key counts as not prompted.
    bool prompted() const { return defaults.boolValue(AccessibilityProbe::promptedKey).value_or(false); }

    platform::UserDefaults defaults;
    platform::UserDefaults* previousDefaults = nullptr;
    std::shared_ptr<ScriptedAccessibility> backend = std::make_shared<ScriptedAccessibility>();
    std::shared_ptr<AccessibilityBackend> previousBackend;
};

TEST_F(AccessibilityProbeTest, neverAskedAndUntrustedAnswersFalseWithoutALiveCheck)
{
    EXPECT_FALSE(AccessibilityProbe::isTrusted());
    // Without trust or an earlier prompt the flag settles the answer, so no other process is
    // contacted and no mark is written.
    EXPECT_TRUE(backend->liveTargets.empty());
    EXPECT_FALSE(defaults.contains(AccessibilityProbe::promptedKey));
}

TEST_F(AccessibilityProbeTest, trustedOnceIsRememberedSoALaterLossIsJudgedLive)
{
    backend->trusted = true;
    // The positive flag writes the prompted mark, and the live call to the dock then confirms it.
    // The mark is what sends the later calls to the live check even when the flag is false.
    EXPECT_TRUE(AccessibilityProbe::isTrusted());
    EXPECT_TRUE(prompted());
    EXPECT_EQ(backend->liveTargets, (std::vector<int>{9})) << "the dock is the preferred target";

    backend->trusted = false;
    backend->liveResult = -25211; // the interface is disabled for this process
    EXPECT_FALSE(AccessibilityProbe::isTrusted());
    backend->trusted = true;
    EXPECT_FALSE(AccessibilityProbe::isTrusted()) << "the live call decides, whatever the flag says";
}

TEST_F(AccessibilityProbeTest, liveResultsThatCountAsSuccess)
{
    // The mark is set by hand so that the live result decides, while trusted stays false
    // throughout.
    defaults.set(AccessibilityProbe::promptedKey, true);
    for (const auto& [result, expected] : std::vector<std::pair<int, bool>>{
             {0, true}, {-25205, true}, {-25212, true}, {-25211, false}, {-25204, false}, {1, false}}) {
        backend->liveResult = result;
        EXPECT_EQ(AccessibilityProbe::isTrusted(), expected) << result;
    }
}

TEST_F(AccessibilityProbeTest, targetsTheFirstOtherProcessOrReadsTrustAgainWhenAlone)
{
    defaults.set(AccessibilityProbe::promptedKey, true);
    backend->applications = {{100, "studio.quorvale.Nulva"}, {7, "a"}, {8, "b"}};
    AccessibilityProbe::isTrusted();
    // There is no dock in this list, so the first process other than our own 100 is taken.
    EXPECT_EQ(backend->liveTargets, (std::vector<int>{7}));

    backend->applications = {{100, "studio.quorvale.Nulva"}};
    backend->trusted = true;
    const int reads = backend->trustReads;
    EXPECT_TRUE(AccessibilityProbe::isTrusted());
    // One read is the usual flag check and the second stands in for the live call, which has no
    // target here. liveTargets therefore stays at one entry.
    EXPECT_EQ(backend->trustReads, reads + 2) << "a fresh trust read when no other process runs";
    EXPECT_EQ(backend->liveTargets.size(), 1u);
}

TEST_F(AccessibilityProbeTest, requestTrustMarksPromptedAndAsksWithThePrompt)
{
    EXPECT_FALSE(AccessibilityProbe::requestTrust());
    // The mark is written even though trust was refused, so later isTrusted() calls go to the live
    // check.
    EXPECT_TRUE(prompted());
    EXPECT_EQ(backend->prompts, 1);
}

TEST_F(AccessibilityProbeTest, linuxIsTrustedWithoutAGate)
{
    // The fixture's destructor still restores the earlier backend after this.
    AccessibilityProbe::setBackend(nullptr);
    EXPECT_TRUE(AccessibilityProbe::isTrusted());
    EXPECT_TRUE(AccessibilityProbe::requestTrust());
}

class ScriptedAutomation final : public AutomationBackend {
public:
    std::vector<int> runningProcessIdentifiers(const std::string& bundle) override
    {
        // Two instances are given so a test can tell that the first one, 55, is used.
        return bundle == runningBundle ? std::vector<int>{55, 56} : std::vector<int>{};
    }
    bool canAddress(int pid) override
    {
        addressed.push_back(pid);
        return addressable;
    }
    // The process number is left unnamed because canAddress() has already recorded it.
    int determinePermission(int, std::uint32_t eventClass, std::uint32_t eventID, bool ask) override
    {
        lastClass = eventClass;
        lastID = eventID;
        lastAsk = ask;
        return code;
    }

    std::string runningBundle = "com.example.Music";
    bool addressable = true;
    int code = 0;
    std::vector<int> addressed;
    std::uint32_t lastClass = 0;
    std::uint32_t lastID = 0;
    bool lastAsk = false;
};

class AutomationProbeTest : public ::testing::Test {
protected:
    AutomationProbeTest() { previous = AutomationProbe::setBackend(backend); }
    ~AutomationProbeTest() override { AutomationProbe::setBackend(previous); }

    // Asks with prompting on and the fixture's memory, so a test only has to set the backend's
    // code or the bundle.
    AutomationStatus ask(const std::string& bundle = "com.example.Music")
    {
        return AutomationProbe::status(bundle, AutomationProbe::fourCharCode("core"),
                                       AutomationProbe::fourCharCode("getd"), true, memory);
    }

    // Declared before memory, whose initializer uses it.
    platform::UserDefaults defaults;
    UserDefaultsAutomationGrantMemory memory{defaults, "automation.grants"};
    std::shared_ptr<ScriptedAutomation> backend = std::make_shared<ScriptedAutomation>();
    std::shared_ptr<AutomationBackend> previous;
};

TEST_F(AutomationProbeTest, definiteCodesAreMappedAndRememberedOthersFallBack)
{
    struct Case {
        int code;
        AutomationStatus expected;
    };
    for (const Case& c : {Case{0, AutomationStatus::granted}, Case{-1743, AutomationStatus::denied},
                          Case{-1744, AutomationStatus::notDetermined}}) {
        backend->code = c.code;
        EXPECT_EQ(ask(), c.expected);
        // Each definite code replaces the one recorded before it, so notDetermined is what remains
        // after the loop.
        EXPECT_EQ(memory.status("com.example.Music"), c.expected);
    }
    // Puts denied back into memory. With notDetermined left there, the fallback below could not be
    // told from the default.
    backend->code = -1743;
    ask();
    backend->code = -600;
    EXPECT_EQ(ask(), AutomationStatus::denied) << "an unexpected result gives the remembered answer";
    EXPECT_EQ(backend->addressed.back(), 55) << "the first running instance";
    // The four letters are packed with the first in the highest byte: c, o, r, e are 63, 6f, 72
    // and 65 in hexadecimal.
    EXPECT_EQ(backend->lastClass, 0x636f7265u);
    EXPECT_TRUE(backend->lastAsk);
    EXPECT_EQ(ask("com.example.Other"), AutomationStatus::notDetermined) << "not running, nothing remembered";
}

TEST_F(AutomationProbeTest, anApplicationThatIsNotRunningGetsTheRememberedAnswer)
{
    memory.record(AutomationStatus::granted, "com.example.Mail");
    EXPECT_EQ(ask("com.example.Mail"), AutomationStatus::granted);
    // A process that is not running is never addressed; the answer comes from memory alone.
    EXPECT_TRUE(backend->addressed.empty());
}

TEST_F(AutomationProbeTest, anAddressThatCannotBeMadeIsLoggedAndRemembersNothing)
{
    platform::CapturingLogSink sink;
    backend->addressable = false;
    memory.record(AutomationStatus::denied, "com.example.Music");
    // Unlike an unexpected code, a failed address does not fall back on memory: the answer is
    // notDetermined although denied is recorded, and that record stays as it was.
    EXPECT_EQ(ask(), AutomationStatus::notDetermined);
    EXPECT_TRUE(sink.contains("AutomationProbe: no address for 'com.example.Music'"));
    EXPECT_EQ(sink.entries().back().category, "Permissions");
    EXPECT_EQ(memory.status("com.example.Music"), AutomationStatus::denied);
}

TEST_F(AutomationProbeTest, linuxAnswersWhatIsRememberedOrNotDetermined)
{
    AutomationProbe::setBackend(nullptr);
    // Nothing is recorded yet, so the first answer is the default; the second comes from the
    // record made in between.
    EXPECT_EQ(ask(), AutomationStatus::notDetermined);
    memory.record(AutomationStatus::granted, "com.example.Music");
    EXPECT_EQ(ask(), AutomationStatus::granted);
}

TEST(AutomationGrantMemoryTest, oneNonStringValueVoidsTheWholeDictionary)
{
    platform::UserDefaults defaults;
    UserDefaultsAutomationGrantMemory memory(defaults, "grants");
    // Writes raw bytes under the memory's key, bypassing record(), so that damaged content can be
    // tried.
    const auto store = [&](const std::string& json) { defaults.set("grants", platform::Data(json.begin(), json.end())); };

    store(R"({"a":"granted","b":"denied"})");
    EXPECT_EQ(memory.status("a"), AutomationStatus::granted);
    EXPECT_EQ(memory.status("c"), std::nullopt);

    store(R"({"a":"granted","b":1})");
    // The entry for a is valid by itself, but the number under b makes the whole dictionary
    // unreadable.
    EXPECT_EQ(memory.status("a"), std::nullopt);

    // A list where a dictionary is needed, text that is not JSON, and a status whose capital
    // letter keeps it from matching.
    for (const std::string bad : {R"(["granted"])", "not json", R"({"a":"Granted"})"}) {
        store(bad);
        EXPECT_EQ(memory.status("a"), std::nullopt) << bad;
    }
    // Stores a string and not bytes, so the kind of value is wrong before any parsing.
    defaults.set("grants", "granted");
    EXPECT_EQ(memory.status("a"), std::nullopt) << "not a dictionary at all";

    // Recording over an unreadable value starts a new dictionary, so b is found and a stays
    // unknown.
    memory.record(AutomationStatus::denied, "b");
    EXPECT_EQ(memory.status("b"), AutomationStatus::denied) << "a damaged value is replaced";
    EXPECT_EQ(memory.status("a"), std::nullopt);
}

TEST(AutomationGrantMemoryTest, anEqualRecordWritesNothing)
{
    // Every write of a file-backed store replaces the file, so a new inode means a write.
    const nulva::test::TempFolder dir;
    const auto file = dir / "defaults.json";
    const auto inode = [&] {
        struct stat info {};
        ::stat(file.c_str(), &info);
        return info.st_ino;
    };
    platform::UserDefaults defaults(file);
    UserDefaultsAutomationGrantMemory memory(defaults, "grants");
    memory.record(AutomationStatus::granted, "a");
    // Taken after the first record, which has created the file, so later inodes have something to
    // be compared with.
    const auto first = inode();
    memory.record(AutomationStatus::granted, "a");
    EXPECT_EQ(inode(), first);
    memory.record(AutomationStatus::denied, "a");
    // A changed status must be written, which also shows that the inode check can detect a write
    // at all.
    EXPECT_NE(inode(), first);
}

TEST(AutomationStatusTest, rawValuesRoundTripAndOthersParseToNothing)
{
    for (auto status : {AutomationStatus::granted, AutomationStatus::denied, AutomationStatus::notDetermined})
        EXPECT_EQ(automationStatusFromRaw(rawValue(status)), status);
    // Parsing is case-sensitive, so a stored value in another case is not accepted as a status.
    EXPECT_EQ(automationStatusFromRaw("GRANTED"), std::nullopt);
    EXPECT_EQ(automationStatusFromRaw(""), std::nullopt);
}

} // namespace
