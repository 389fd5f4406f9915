/*
 * Checks how PostureSettings loads its values from a UserDefaults store, announces and publishes a
 * change, and writes it back. The tests build the model on a store that is empty or filled
 * beforehand, then compare the published values with what the store's keys hold. Tables of stored
 * values get a new store for each row, so one row cannot influence the next. The setter tests rely
 * on one order: objectWillChange fires first, then the new value is published, then it is stored.
 * Loading is forgiving, as a value that is out of range or of the wrong type ends up as a usable
 * one, whereas the setters refuse numbers that are not finite.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/combine/Combine.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/PostureSettings.h"

namespace nulva {
namespace {

using platform::StringList;
using platform::UserDefaults;

// GoogleTest builds a new fixture for each test, so defaults starts empty every time and nothing
// stored by one test reaches another. The log sink is a member so that it is in place before a
// test body creates its settings.
class PostureSettingsTest : public testing::Test {
protected:
    platform::VirtualRunLoop loop;
    platform::CapturingLogSink log;
    UserDefaults defaults;
};

TEST_F(PostureSettingsTest, EmptyDefaultsGiveTheDefaultsAndStoreOnlyTheCustomValues)
{
    // Only the constructor runs here. Everything checked below, including the two stored keys, is
    // therefore an effect of loading and not of a setter.
    PostureSettings settings(defaults);
    EXPECT_EQ(settings.sensitivity.value(), SensitivityPreset::balanced);
    EXPECT_EQ(settings.customThreshold.value(), 15);
    EXPECT_EQ(settings.customHold.value(), 15);
    EXPECT_TRUE(settings.pauseWhenIdle.value());
    EXPECT_EQ(settings.statusText.value(), StatusItemText::none);
    EXPECT_TRUE(settings.veilEnabled.value());
    EXPECT_EQ(settings.veilSpeed.value(), VeilSpeed::normal);
    EXPECT_EQ(settings.breakLevel.value(), BreakLevel::normal);
    EXPECT_TRUE(settings.breakNotifications.value());
    EXPECT_TRUE(settings.voiceGuidance.value());
    EXPECT_FALSE(settings.slouchSound.value());
    EXPECT_EQ(settings.slouchSoundChoice.value(), SlouchSoundChoice::voice);
    EXPECT_EQ(settings.slouchSoundVolume.value(), 0.6);
    EXPECT_EQ(settings.slouchSoundRepeat.value(), SlouchSoundRepeat::once);
    EXPECT_TRUE(settings.weeklySummary.value());
    EXPECT_TRUE(settings.quietInCalls.value());
    EXPECT_FALSE(settings.quietInFullScreen.value());
    // The whole list is compared, so adding, dropping or renaming a default quiet app has to be
    // repeated here.
    EXPECT_EQ(settings.quietApps.value(),
        (StringList{"us.zoom.xos", "com.microsoft.teams2", "com.microsoft.teams", "com.apple.FaceTime",
            "Cisco-Systems.Spark", "com.cisco.webexmeetingsapp", "zoom", "Zoom", "us.zoom.Zoom", "teams-for-linux",
            "com.github.IsmaelMartinez.teams_for_linux", "Microsoft Teams", "Microsoft Teams - Preview", "Webex",
            "com.cisco.webex"}));

    // The other settings leave no key behind when they fall back to a default. Code that looks for
    // a key can thus tell an assigned value from a default, except for these two.
    EXPECT_EQ(defaults.keys(), (std::vector<std::string>{"nulva.customHold", "nulva.customThreshold"}));
    EXPECT_EQ(defaults.doubleValue("nulva.customThreshold"), 15);
    EXPECT_EQ(defaults.doubleValue("nulva.customHold"), 15);
}

TEST_F(PostureSettingsTest, StoredNumbersAreClampedOnLoad)
{
    struct Case {
        const char* key;
        UserDefaults::Value stored;
        double loaded;
        // What the key holds after the start: the two custom values are written back.
        UserDefaults::Value storedAfter;
    };
    // A threshold of 50 loads as 35 and the store is corrected to 35, while a volume of 1.5 loads
    // as 1.0 and the store keeps 1.5. The string "20" is not parsed, so the threshold becomes 15,
    // and the boolean true is not read as 1, so the volume becomes 0.6. An integer such as 22 does
    // count as a number.
    const std::vector<Case> cases = {
        {"nulva.customThreshold", 50.0, 35, 35.0},
        {"nulva.customThreshold", 2.0, 6, 6.0},
        {"nulva.customThreshold", std::int64_t(22), 22, 22.0},
        {"nulva.customThreshold", std::string("20"), 15, 15.0},
        {"nulva.customHold", 1.0, 3, 3.0},
        {"nulva.customHold", 500.0, 120, 120.0},
        {"nulva.slouchSoundVolume", 0.0, 0.1, 0.0},
        {"nulva.slouchSoundVolume", 1.5, 1.0, 1.5},
        {"nulva.slouchSoundVolume", 0.35, 0.35, 0.35},
        {"nulva.slouchSoundVolume", true, 0.6, true},
    };
    for (const Case& c : cases) {
        UserDefaults store;
        store.set(c.key, c.stored);
        PostureSettings settings(store);
        const std::string key = c.key;
        // Any key other than the two custom ones is read as the volume, so a row for a further
        // setting needs its own branch here.
        const double loaded = key == "nulva.customThreshold" ? settings.customThreshold.value()
            : key == "nulva.customHold"                     ? settings.customHold.value()
                                                            : settings.slouchSoundVolume.value();
        EXPECT_EQ(loaded, c.loaded) << key;
        EXPECT_EQ(store.object(key), c.storedAfter) << key;
    }
}

// Stored names are matched exactly, with no folding of case and no trimming of spaces. A name that
// does not match is treated like a missing one and gives the default.
TEST_F(PostureSettingsTest, EnumerationsMatchTheirRawValuesExactly)
{
    struct Case {
        const char* key;
        const char* stored;
        std::function<bool(const PostureSettings&)> check;
    };
    // Each check expects the default, which differs from the case the text resembles, so a looser
    // match would show up. For example, "everyminute" must give once; ignoring case would give
    // everyMinute. "lenient" stands for a name that resembles no case at all.
    const std::vector<Case> cases = {
        {"nulva.sensitivity", "Strict", [](auto& s) { return s.sensitivity.value() == SensitivityPreset::balanced; }},
        {"nulva.sensitivity", "lenient", [](auto& s) { return s.sensitivity.value() == SensitivityPreset::balanced; }},
        {"nulva.breakLevel", "Late", [](auto& s) { return s.breakLevel.value() == BreakLevel::normal; }},
        {"nulva.veilSpeed", "FIRM", [](auto& s) { return s.veilSpeed.value() == VeilSpeed::normal; }},
        {"nulva.statusText", "Angle", [](auto& s) { return s.statusText.value() == StatusItemText::none; }},
        {"nulva.slouchSoundChoice", "NulvaTone",
            [](auto& s) { return s.slouchSoundChoice.value() == SlouchSoundChoice::voice; }},
        {"nulva.slouchSoundRepeat", "everyminute",
            [](auto& s) { return s.slouchSoundRepeat.value() == SlouchSoundRepeat::once; }},
        {"nulva.slouchSoundRepeat", " everyMinute",
            [](auto& s) { return s.slouchSoundRepeat.value() == SlouchSoundRepeat::once; }},
    };
    for (const Case& c : cases) {
        UserDefaults store;
        store.set(c.key, c.stored);
        PostureSettings settings(store);
        // The key and the stored text go into the message because the check is a plain bool and
        // would otherwise not tell which row failed.
        EXPECT_TRUE(c.check(settings)) << c.key << " = \"" << c.stored << "\"";
    }
}

// Stores the raw value of each case in turn, loads a model from it and expects the same case back.
// E is deduced from the member pointer, so the key and the field must be paired correctly by the
// caller; nothing else ties them together.
template<class E>
void expectEveryCaseLoads(const char* key, const platform::Published<E> PostureSettings::*field)
{
    for (E value : allCases<E>()) {
        UserDefaults store;
        store.set(key, std::string(rawValue(value)));
        PostureSettings settings(store);
        EXPECT_EQ((settings.*field).value(), value) << key << " = " << rawValue(value);
        // Tests the conversion on its own as well, so a failure above can be traced either to the
        // raw values or to the loading.
        EXPECT_EQ(fromRaw<E>(rawValue(value)), value);
    }
}

TEST_F(PostureSettingsTest, EveryCaseLoadsFromItsRawValue)
{
    expectEveryCaseLoads("nulva.sensitivity", &PostureSettings::sensitivity);
    expectEveryCaseLoads("nulva.statusText", &PostureSettings::statusText);
    expectEveryCaseLoads("nulva.veilSpeed", &PostureSettings::veilSpeed);
    expectEveryCaseLoads("nulva.breakLevel", &PostureSettings::breakLevel);
    expectEveryCaseLoads("nulva.slouchSoundChoice", &PostureSettings::slouchSoundChoice);
    expectEveryCaseLoads("nulva.slouchSoundRepeat", &PostureSettings::slouchSoundRepeat);

    // The helper takes both the stored text and the expected case from the same functions, so it
    // would still pass if a case vanished or a raw value were renamed. These literals pin the
    // count, the order and the spelling. The spelling matters most, since a renamed raw value
    // would turn settings already stored into defaults.
    EXPECT_EQ(allCases<SensitivityPreset>().size(), 4u);
    EXPECT_EQ(allCases<VeilSpeed>()[2], VeilSpeed::firm);
    EXPECT_EQ(rawValue(SlouchSoundChoice::nulvaTone), "nulvaTone");
    EXPECT_EQ(rawValue(SlouchSoundRepeat::everyMinute), "everyMinute");
}

// A wrong type gives the default and is never converted. Unlike the two custom numbers, the bad
// value is not overwritten on load.
TEST_F(PostureSettingsTest, ValuesOfAnotherTypeGiveTheDefault)
{
    // The default is true, so reading "no" as false would fail the check below.
    defaults.set("nulva.pauseWhenIdle", "no");
    // The default is false, so accepting the integer 1 as true would fail the check below.
    defaults.set("nulva.slouchSound", 1);
    defaults.set("nulva.quietApps", "us.zoom.xos");
    // A number is not taken as the position of a case, even though the cases have an order.
    defaults.set("nulva.sensitivity", 2);
    defaults.set("nulva.quietInFullScreen", UserDefaults::Value(platform::Date(0)));
    PostureSettings settings(defaults);
    EXPECT_TRUE(settings.pauseWhenIdle.value());
    EXPECT_FALSE(settings.slouchSound.value());
    EXPECT_EQ(settings.quietApps.value(), PostureSettings::defaultQuietApps());
    EXPECT_EQ(settings.sensitivity.value(), SensitivityPreset::balanced);
    EXPECT_FALSE(settings.quietInFullScreen.value());
    EXPECT_EQ(defaults.string("nulva.pauseWhenIdle"), "no") << "a wrong value is left as it is";
}

// A stored empty list is a choice and differs from a missing key. If the two were treated alike, a
// user who cleared the list would get all the default apps back at the next start.
TEST_F(PostureSettingsTest, AnEmptyQuietListIsKept)
{
    defaults.set("nulva.quietApps", UserDefaults::Value(StringList{}));
    PostureSettings settings(defaults);
    EXPECT_TRUE(settings.quietApps.value().empty());
}

// Each setter stores under its own key, and a new model on the same store reads it back.
TEST_F(PostureSettingsTest, EveryValueSurvivesARestart)
{
    // The check runs twice, on the model that was assigned and on one built later from the same
    // store, so it takes a const reference and may only read.
    struct Case {
        const char* key;
        std::function<void(PostureSettings&)> assign;
        std::function<bool(const PostureSettings&)> check;
    };
    // Every row assigns something other than the default, because a default would pass the second
    // check even if nothing had been stored. The numbers also lie inside their load limits, for
    // example 27.5 within 6 to 35, so clamping cannot alter them on the way back.
    const std::vector<Case> cases = {
        {"nulva.sensitivity", [](auto& s) { s.setSensitivity(SensitivityPreset::custom); },
            [](auto& s) { return s.sensitivity.value() == SensitivityPreset::custom; }},
        {"nulva.customThreshold", [](auto& s) { s.setCustomThreshold(27.5); },
            [](auto& s) { return s.customThreshold.value() == 27.5; }},
        {"nulva.customHold", [](auto& s) { s.setCustomHold(42); }, [](auto& s) { return s.customHold.value() == 42; }},
        {"nulva.pauseWhenIdle", [](auto& s) { s.setPauseWhenIdle(false); },
            [](auto& s) { return !s.pauseWhenIdle.value(); }},
        {"nulva.statusText", [](auto& s) { s.setStatusText(StatusItemText::score); },
            [](auto& s) { return s.statusText.value() == StatusItemText::score; }},
        {"nulva.veilEnabled", [](auto& s) { s.setVeilEnabled(false); }, [](auto& s) { return !s.veilEnabled.value(); }},
        {"nulva.veilSpeed", [](auto& s) { s.setVeilSpeed(VeilSpeed::firm); },
            [](auto& s) { return s.veilSpeed.value() == VeilSpeed::firm; }},
        {"nulva.breakLevel", [](auto& s) { s.setBreakLevel(BreakLevel::late); },
            [](auto& s) { return s.breakLevel.value() == BreakLevel::late; }},
        {"nulva.breakNotifications", [](auto& s) { s.setBreakNotifications(false); },
            [](auto& s) { return !s.breakNotifications.value(); }},
        {"nulva.voiceGuidance", [](auto& s) { s.setVoiceGuidance(false); },
            [](auto& s) { return !s.voiceGuidance.value(); }},
        {"nulva.slouchSound", [](auto& s) { s.setSlouchSound(true); }, [](auto& s) { return s.slouchSound.value(); }},
        {"nulva.slouchSoundChoice", [](auto& s) { s.setSlouchSoundChoice(SlouchSoundChoice::nulvaTone); },
            [](auto& s) { return s.slouchSoundChoice.value() == SlouchSoundChoice::nulvaTone; }},
        {"nulva.slouchSoundVolume", [](auto& s) { s.setSlouchSoundVolume(0.25); },
            [](auto& s) { return s.slouchSoundVolume.value() == 0.25; }},
        {"nulva.slouchSoundRepeat", [](auto& s) { s.setSlouchSoundRepeat(SlouchSoundRepeat::everyMinute); },
            [](auto& s) { return s.slouchSoundRepeat.value() == SlouchSoundRepeat::everyMinute; }},
        {"nulva.weeklySummary", [](auto& s) { s.setWeeklySummary(false); },
            [](auto& s) { return !s.weeklySummary.value(); }},
        {"nulva.quietInCalls", [](auto& s) { s.setQuietInCalls(false); }, [](auto& s) { return !s.quietInCalls.value(); }},
        {"nulva.quietInFullScreen", [](auto& s) { s.setQuietInFullScreen(true); },
            [](auto& s) { return s.quietInFullScreen.value(); }},
        {"nulva.quietApps", [](auto& s) { s.setQuietApps({"org.jitsi.app"}); },
            [](auto& s) { return s.quietApps.value() == StringList{"org.jitsi.app"}; }},
    };
    // Makes a dropped row fail at once. A new setting needs a row here and a higher count.
    ASSERT_EQ(cases.size(), 18u);
    for (const Case& c : cases) {
        UserDefaults store;
        PostureSettings first(store);
        c.assign(first);
        EXPECT_TRUE(c.check(first)) << c.key;
        // Catches a setter that writes under a different key, which the model's own round trip
        // would not reveal if loading used that same wrong key.
        EXPECT_TRUE(store.contains(c.key)) << c.key;
        PostureSettings second(store);
        EXPECT_TRUE(c.check(second)) << c.key;
    }
}

// Subscribers run before the write. One that reads the store while being told of a change still
// finds the old content, here nothing at all.
TEST_F(PostureSettingsTest, AssignmentAnnouncesPublishesThenStores)
{
    PostureSettings settings(defaults);
    std::vector<std::string> events;
    // The returned handle has to stay in a variable, since a subscription ends when its handle is
    // destroyed. Reading the value inside the callback shows that it is still the old one at this
    // point.
    auto willChange = settings.objectWillChange.sink([&](const platform::Unit&) {
        events.push_back("will change, value " + std::string(rawValue(settings.breakLevel.value())));
    });
    // Subscribing delivers the current value straight away; dropFirst skips it so that only the
    // assignment is recorded.
    auto published = settings.breakLevel.publisher().dropFirst().sink([&](const BreakLevel& level) {
        events.push_back("published " + std::string(rawValue(level)) + ", stored "
            + defaults.string("nulva.breakLevel").value_or("nothing"));
    });

    settings.setBreakLevel(BreakLevel::early);
    EXPECT_EQ(events, (std::vector<std::string>{"will change, value normal", "published early, stored nothing"}));
    EXPECT_EQ(defaults.string("nulva.breakLevel"), "early");
}

// Setters do not compare the new value with the old one. Assigning the default therefore still
// creates the key, which turns a default into a stored choice.
TEST_F(PostureSettingsTest, AnUnchangedValueIsPublishedAndWrittenAgain)
{
    PostureSettings settings(defaults);
    int announcements = 0;
    int deliveries = 0;
    auto willChange = settings.objectWillChange.sink([&](const platform::Unit&) { ++announcements; });
    auto published = settings.veilEnabled.sink([&](const bool&) { ++deliveries; });

    // Without this the later check could pass on a key written by the constructor.
    ASSERT_FALSE(defaults.contains("nulva.veilEnabled"));
    settings.setVeilEnabled(true);
    EXPECT_EQ(defaults.boolValue("nulva.veilEnabled"), true);
    // Subscribing to objectWillChange delivers nothing by itself, so the single call comes from
    // the assignment.
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(deliveries, 2) << "the current value at subscription, then the assignment";
}

// A setter stores the value the property holds once delivery has finished, not the argument it was
// given.
TEST_F(PostureSettingsTest, TheStoredValueIsTheOneLeftAfterDelivery)
{
    PostureSettings settings(defaults);
    // A subscriber that keeps the value in range by assigning again while being told.
    auto guard = settings.customThreshold.sink([&](const double& value) {
        // The strict comparison ends the recursion: the nested assignment delivers 35, which is
        // not above 35, and returns.
        if (value > 35)
            settings.setCustomThreshold(35);
    });
    // Delivering 50 makes the guard assign 35, and that nested call publishes and stores 35. The
    // outer call then writes last; had it written its own argument, the store would hold 50 while
    // the model holds 35.
    settings.setCustomThreshold(50);
    EXPECT_EQ(settings.customThreshold.value(), 35);
    EXPECT_EQ(defaults.doubleValue("nulva.customThreshold"), 35);
}

// A refused number leaves the value, the store and the subscribers untouched and only adds a log
// line that names the setting.
TEST_F(PostureSettingsTest, NonFiniteNumbersAreRefused)
{
    PostureSettings settings(defaults);
    // Moves the volume away from its default of 0.6, so that keeping the old value can be told
    // apart from falling back to the default. It is done before the counter is attached and so
    // does not count.
    settings.setSlouchSoundVolume(0.8);
    int announcements = 0;
    auto willChange = settings.objectWillChange.sink([&](const platform::Unit&) { ++announcements; });

    settings.setCustomThreshold(std::nan(""));
    settings.setCustomHold(INFINITY);
    settings.setSlouchSoundVolume(-INFINITY);

    // The refusal has to come before the announcement, or observers would be told of a change that
    // never follows.
    EXPECT_EQ(announcements, 0);
    EXPECT_EQ(settings.customThreshold.value(), 15);
    EXPECT_EQ(settings.customHold.value(), 15);
    EXPECT_EQ(settings.slouchSoundVolume.value(), 0.8);
    EXPECT_EQ(defaults.doubleValue("nulva.customThreshold"), 15);
    EXPECT_EQ(defaults.doubleValue("nulva.slouchSoundVolume"), 0.8);
    EXPECT_TRUE(log.contains("setting customThreshold refused: not finite"));
    EXPECT_TRUE(log.contains("setting customHold refused: not finite"));
    EXPECT_TRUE(log.contains("setting slouchSoundVolume refused: not finite"));
}

// The fixed presets bring their own pair of numbers, and only custom reads the two stored ones.
TEST_F(PostureSettingsTest, EffectiveThresholdAndHold)
{
    PostureSettings settings(defaults);
    // 22 and 40 match none of the fixed presets, so a preset that wrongly used the custom values
    // would be noticed.
    settings.setCustomThreshold(22);
    settings.setCustomHold(40);
    struct Case {
        SensitivityPreset preset;
        double threshold;
        double hold;
    };
    const std::vector<Case> cases = {
        {SensitivityPreset::gentle, 20, 30},
        {SensitivityPreset::balanced, 15, 15},
        {SensitivityPreset::strict, 10, 8},
        {SensitivityPreset::custom, 22, 40},
    };
    // The same model goes through all the rows, so the last one also shows that passing through
    // the other presets did not overwrite the custom values.
    for (const Case& c : cases) {
        settings.setSensitivity(c.preset);
        EXPECT_EQ(settings.effectiveThreshold(), c.threshold) << rawValue(c.preset);
        EXPECT_EQ(settings.effectiveHold(), c.hold) << rawValue(c.preset);
    }
    settings.setCustomThreshold(31);
    EXPECT_EQ(settings.effectiveThreshold(), 31) << "a custom change shows at once";
    settings.setSensitivity(SensitivityPreset::strict);
    // Leaving custom keeps its numbers for the next time it is chosen.
    EXPECT_EQ(settings.customThreshold.value(), 31);
}

// The comparison and the restore do not cover the same values: restoring also resets the custom
// threshold and hold, which isPostureAtDefaults ignores.
TEST_F(PostureSettingsTest, PostureDefaults)
{
    PostureSettings settings(defaults);
    settings.setCustomThreshold(30);
    EXPECT_TRUE(settings.isPostureAtDefaults()) << "the custom values are not compared";

    // Sensitivity and pauseWhenIdle belong to the restored group. The four after them do not and
    // must come through the restore unchanged.
    settings.setSensitivity(SensitivityPreset::strict);
    settings.setPauseWhenIdle(false);
    settings.setVeilSpeed(VeilSpeed::firm);
    settings.setBreakLevel(BreakLevel::early);
    settings.setSlouchSound(true);
    settings.setQuietApps({"org.jitsi.app"});
    EXPECT_FALSE(settings.isPostureAtDefaults());

    std::vector<std::string> published;
    // Holds the handles so the subscriptions last for the whole test. It is declared after the
    // vector the callbacks write to, so it is destroyed first and no callback can outlive that
    // vector.
    std::vector<platform::AnyCancellable> subscriptions;
    subscriptions.push_back(settings.sensitivity.publisher().dropFirst().sink(
        [&](const SensitivityPreset&) { published.push_back("sensitivity"); }));
    subscriptions.push_back(settings.customThreshold.publisher().dropFirst().sink(
        [&](const double&) { published.push_back("customThreshold"); }));
    subscriptions.push_back(settings.customHold.publisher().dropFirst().sink(
        [&](const double&) { published.push_back("customHold"); }));
    subscriptions.push_back(settings.pauseWhenIdle.publisher().dropFirst().sink(
        [&](const bool&) { published.push_back("pauseWhenIdle"); }));

    settings.restorePostureDefaults();
    // customHold was never changed from 15 and is still published, so the restore assigns all four
    // without looking at their current values.
    EXPECT_EQ(published, (std::vector<std::string>{"sensitivity", "customThreshold", "customHold", "pauseWhenIdle"}));
    EXPECT_TRUE(settings.isPostureAtDefaults());
    EXPECT_EQ(settings.customThreshold.value(), 15);
    EXPECT_EQ(defaults.string("nulva.sensitivity"), "balanced");
    EXPECT_EQ(defaults.boolValue("nulva.pauseWhenIdle"), true);

    EXPECT_EQ(settings.veilSpeed.value(), VeilSpeed::firm);
    EXPECT_EQ(settings.breakLevel.value(), BreakLevel::early);
    EXPECT_TRUE(settings.slouchSound.value());
    EXPECT_EQ(settings.quietApps.value(), StringList{"org.jitsi.app"});
}

// Titles are looked up at the time of the call in whichever bundle is the main one, and a key
// without an entry comes back as the title itself.
TEST_F(PostureSettingsTest, PresetTitlesComeFromTheMainBundle)
{
    const auto dir = std::filesystem::path(testing::TempDir()) / "posture-settings-bundle";
    std::filesystem::create_directories(dir / "strings");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // bundle is created.
    std::ofstream(dir / "strings" / "en.json") << R"({"sensitivity.strict": "Firm hand"})";
    platform::Bundle bundle(dir);
    // The main bundle is shared by the whole process and held by pointer. The old one must be put
    // back before this local bundle is destroyed, or later tests would use a dangling pointer.
    platform::Bundle* previous = platform::Bundle::setMain(&bundle);

    // These are EXPECT and not ASSERT checks, since a failed ASSERT would return early and skip
    // the restore and the removal of the directory.
    EXPECT_EQ(title(SensitivityPreset::strict), "Firm hand");
    EXPECT_EQ(title(SensitivityPreset::gentle), "sensitivity.gentle");

    platform::Bundle::setMain(previous);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace nulva
