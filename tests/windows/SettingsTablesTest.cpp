/*
 * Checks the tables and small functions that decide what the settings window shows: sidebar tabs,
 * dropdown options, the startup and update rows, the about links, the posture controls and the
 * sensitivity cards. No window is built; a test passes in values and compares the returned row,
 * look or text. Expected texts mostly come from the same string table as the real ones, in the
 * current interface language, so a test that switches language must do so before it reads either
 * side. Functions that depend on time are given a date, which keeps the results repeatable.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "services/LegalLinks.h"
#include "tests/support/ScopedEnv.h"
#include "tests/ui/InterfaceLanguage.h"
#include "pages/SettingsPresenting.h"
#include "windows/AboutLinks.h"
#include "windows/PostureControls.h"
#include "windows/SensitivityCards.h"
#include "windows/SettingsOptions.h"
#include "windows/SettingsTabTable.h"
#include "windows/StartupRow.h"
#include "windows/UpdateRow.h"

namespace nulva {
namespace {

// Looks a key up in the current language. Calls made after a language switch therefore give the
// new text.
std::string L(const std::string& key)
{
    return platform::Bundle::main().localizedString(key);
}

TEST(SettingsTabTest, SixRawValuesInTheSidebarsOrderAndNothingElse)
{
    const std::vector<std::string> raws = {"general", "posture", "veil", "exercises", "permissions", "about"};
    ASSERT_EQ(allSettingsTabs.size(), raws.size());
    // The raw value is the root of the other names: "veil" must give "settings.tab.veil" and
    // "settings.sidebar.veil", and must lead back to the same tab. Changing a raw value thus
    // changes its title key and identifier too.
    for (std::size_t i = 0; i < raws.size(); ++i) {
        const SettingsTab tab = allSettingsTabs[i];
        EXPECT_EQ(rawValue(tab), raws[i]);
        EXPECT_EQ(settingsTabFromRaw(raws[i]), tab);
        EXPECT_EQ(titleKey(tab), "settings.tab." + raws[i]);
        const SettingsTabRow row = settingsTabRow(tab);
        EXPECT_EQ(row.identifier, "settings.sidebar." + raws[i]);
        EXPECT_EQ(row.titleKey, titleKey(tab));
        EXPECT_NE(L(row.titleKey), row.titleKey) << "every title is in the table";
    }
    // Only an exact match is a tab. The list tries the empty text, a capital letter, a trailing
    // space, a shortened name, a whole title key and a singular, and each must give no tab.
    for (const char* other : {"", "General", "about ", "gen", "settings.tab.about", "permission"})
        EXPECT_EQ(settingsTabFromRaw(other), std::nullopt) << other;
    EXPECT_STREQ(settingsTabRow(SettingsTab::veil).symbol, "rectangle.tophalf.inset.filled");
    EXPECT_STREQ(settingsTabRow(SettingsTab::permissions).symbol, "lock.shield");
}

// Selection wins over the pointer. The hover fill and the pointing hand appear together, and only
// on a row that is hovered and not selected.
TEST(SettingsTabTest, OnlyAnUnselectedRowAnswersTheHover)
{
    struct Case {
        bool selected, hovering;
        SidebarRowLook look;
    };
    const Case cases[] = {
        {false, false, {false, false, false}},
        {false, true, {false, true, true}},
        {true, false, {true, false, false}},
        {true, true, {true, false, false}},
    };
    for (const Case& c : cases) {
        const SidebarRowLook look = sidebarRowLook(c.selected, c.hovering);
        EXPECT_EQ(look.selectedFill, c.look.selectedFill);
        EXPECT_EQ(look.hoverFill, c.look.hoverFill);
        EXPECT_EQ(look.pointingHand, c.look.pointingHand);
    }
}

// Collects the raw values, which do not change with the interface language.
std::vector<std::string> valuesOf(const std::vector<SettingsOption>& options)
{
    std::vector<std::string> values;
    for (const SettingsOption& option : options)
        values.push_back(option.value);
    return values;
}

// Collects the titles as shown. They are resolved during the call, so the interface language must
// be set beforehand.
std::vector<std::string> titlesOf(const std::vector<SettingsOption>& options)
{
    std::vector<std::string> titles;
    for (const SettingsOption& option : options)
        titles.push_back(option.title());
    return titles;
}

TEST(SettingsOptionsTest, EveryDropdownOffersItsOptionsInOrder)
{
    EXPECT_EQ(valuesOf(appearanceOptions()), (std::vector<std::string>{"auto", "light", "dark"}));
    EXPECT_EQ(titlesOf(appearanceOptions()), (std::vector<std::string>{L("settings.appearance.auto"),
                                                                       L("settings.appearance.light"),
                                                                       L("settings.appearance.dark")}));
    EXPECT_EQ(valuesOf(languageOptions()), (std::vector<std::string>{"system", "en", "tr", "de", "es", "fr", "ja"}));
    EXPECT_EQ(valuesOf(statusTextOptions()), (std::vector<std::string>{"none", "angle", "score"}));
    EXPECT_EQ(valuesOf(breakLevelOptions()), (std::vector<std::string>{"early", "normal", "late"}));
    EXPECT_EQ(valuesOf(soundChoiceOptions()), (std::vector<std::string>{"voice", "nulvaTone"}));
    EXPECT_EQ(valuesOf(soundRepeatOptions()), (std::vector<std::string>{"once", "everyMinute"}));
    // The language list is left out because its names are meant to stay untranslated, which the
    // next test checks. The lists named here must take each title from the string table; a title
    // equal to its own key would mean there is no text for it.
    for (const auto& options : {appearanceOptions(), statusTextOptions(), breakLevelOptions(), soundChoiceOptions(),
                                soundRepeatOptions()}) {
        for (const SettingsOption& option : options) {
            EXPECT_FALSE(option.fixedTitle);
            EXPECT_NE(option.title(), option.titleKey) << option.titleKey << " is in the table";
        }
    }
    EXPECT_EQ(statusTextOptions()[1].titleKey, "statusText.angle");
    EXPECT_EQ(breakLevelOptions()[0].titleKey, "breakLevel.early");
    EXPECT_EQ(soundChoiceOptions()[1].titleKey, "soundChoice.nulvaTone");
    EXPECT_EQ(soundRepeatOptions()[1].titleKey, "soundRepeat.everyMinute");
}

TEST(SettingsOptionsTest, LanguagesAreNamedTheSameInEveryInterfaceLanguage)
{
    const std::vector<std::string> endonyms = {"English", "Türkçe", "Deutsch", "Español", "Français", "日本語"};
    for (const char* code : {"en", "de", "ja"}) {
        // The switch has to be in place before the titles are read. Comparing under three
        // interface languages shows that the names do not follow the current one.
        InterfaceLanguage language(code);
        const std::vector<std::string> titles = titlesOf(languageOptions());
        // The first entry is the system choice and is skipped here, since it is the only one
        // expected to change with the language.
        EXPECT_EQ(std::vector<std::string>(titles.begin() + 1, titles.end()), endonyms) << code;
        EXPECT_EQ(titles[0], L("settings.language.system")) << "only the system entry is translated";
    }
}

TEST(SettingsOptionsTest, AStoredValueMatchingNoOptionShowsAnEmptyFace)
{
    EXPECT_EQ(faceTitle(appearanceOptions(), "dark"), L("settings.appearance.dark"));
    EXPECT_EQ(faceTitle(languageOptions(), "ja"), "日本語");
    // The junk includes near misses: "EN" and "Dark" differ from offered values only in case, and
    // "system " only by a space. Matching is exact, and no match gives an empty title rather than
    // the first option.
    for (const char* junk : {"", "pt", "EN", "Dark", "system "}) {
        EXPECT_EQ(faceTitle(appearanceOptions(), junk), "") << junk;
        EXPECT_EQ(faceTitle(languageOptions(), junk), "") << junk;
    }
}

TEST(StartupRowTest, AnOutsideBindingHidesTheServiceAndItsApproval)
{
    // The same message goes into each case, so a row without one shows that it was held back and
    // not merely absent.
    const std::optional<std::string> message = "Could not";
    struct Case {
        std::optional<bool> pending;
        bool enabled, approval;
        StartupRow row;
    };
    const Case cases[] = {
        {std::nullopt, true, false, {true, message, false}},
        {std::nullopt, false, true, {false, message, true}},
        {true, false, true, {true, std::nullopt, false}},
        {false, true, true, {false, std::nullopt, false}},
    };
    // A pending value replaces the service's state completely. In the third row, pending true
    // beats enabled false, and both the message and the approval hint disappear. With nothing
    // pending, the row passes on the service's state, its message and its need for approval.
    for (const Case& c : cases)
        EXPECT_EQ(startupRow(c.pending, c.enabled, c.approval, message), c.row);
}

TEST(UpdateRowTest, EachStateHasItsTextButtonAndAction)
{
    using State = ravozozerir::UpdateChecker::State;
    using Action = UpdateRow::Action;
    struct Case {
        State state;
        UpdateRow row;
    };
    // The status key includes its placeholder, and the version goes along as a separate argument.
    // A failure leads to the same action as a normal check, under a retry title. While checking,
    // the row has no action and no identifier, so there is nothing to press.
    const Case cases[] = {
        {State::upToDate("1.2.0"),
         {"about.updates.upToDate %@", "1.2.0", "about.updates.check", ButtonStyle::secondary, Action::check,
          "about.checkForUpdates", false}},
        {State::updateAvailable("1.3.0"),
         {"about.updates.available %@", "1.3.0", "about.updates.install", ButtonStyle::primary, Action::install,
          "about.installUpdate", false}},
        {State::idle(),
         {"about.updates.supported", std::nullopt, "about.updates.check", ButtonStyle::secondary, Action::check,
          "about.checkForUpdates", false}},
        {State::checking(),
         {"about.updates.checking", std::nullopt, "about.updates.check", ButtonStyle::secondary, Action::none, "", true}},
        {State::failed(),
         {"about.updates.failed", std::nullopt, "about.updates.retry", ButtonStyle::secondary, Action::check,
          "about.checkForUpdates", false}},
    };
    for (const Case& c : cases) {
        const UpdateRow row = updateRow(c.state);
        EXPECT_EQ(row, c.row) << c.row.statusKey;
        // A percent sign left in the text would mean that a placeholder was never replaced, for
        // instance when a translation expects an argument the row does not carry.
        EXPECT_EQ(row.statusText().find('%'), std::string::npos) << "every argument is filled";
    }
    EXPECT_NE(updateRow(State::upToDate("9.8.7")).statusText().find("9.8.7"), std::string::npos);

    // No update feed: whatever the state, the row says where updates come from and offers nothing.
    const UpdateRow unavailable{"about.updates.unavailable", std::nullopt, "", ButtonStyle::secondary, Action::none,
                                "", false};
    // With the second argument false the state no longer matters. Even an available update must
    // give this same row without an action.
    for (const Case& c : cases)
        EXPECT_EQ(updateRow(c.state, false), unavailable) << c.row.statusKey;
}

TEST(AboutLinksTest, EightDestinationsInOrder)
{
    namespace links = ravozozerir::LegalLinks;
    // The order is part of the contract: the checks below address the links by position, so a new
    // link in the middle moves the expectations after it.
    const std::vector<AboutLink> rows = aboutLinks();
    std::vector<std::string> keys;
    for (const AboutLink& link : rows) {
        keys.push_back(link.key);
        EXPECT_EQ(link.titleKey, "about.link." + link.key);
        EXPECT_NE(L(link.titleKey), link.titleKey);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"website", "privacy", "terms", "support", "feedback", "tip", "more_apps",
                                              "model_credit"}));
    EXPECT_EQ(rows[0].url, links::appPage("nulva"));
    EXPECT_EQ(rows[1].url, links::privacy());
    EXPECT_EQ(rows[2].url, links::terms());
    EXPECT_TRUE(rows[3].url.starts_with("mailto:")) << rows[3].url;
    // Only two parts of the query are checked, the app and the channel, so further parameters can
    // be added without touching this test.
    EXPECT_NE(rows[4].url.find("app=nulva"), std::string::npos);
    EXPECT_NE(rows[4].url.find("&ch=direct"), std::string::npos);
    EXPECT_EQ(rows[5].url, links::tipJar());
    EXPECT_EQ(rows[6].url, links::moreApps());
    EXPECT_EQ(rows[7].url, links::appSubpage("nulva", "head-model")) << "our own head, made at build time";
    EXPECT_EQ(rows[7].identifier(), "settings.about.link.model_credit");
    EXPECT_STREQ(rows[4].symbol, "exclamationmark.bubble");
}

TEST(PostureControlsTest, CalibrationTextByPriority)
{
    // The date text shows local time, so the zone is pinned; otherwise the result would depend on
    // the machine.
    nulva::test::ScopedEnv zone("TZ", std::string("Europe/Berlin"));
    // This constructor counts seconds from 1970, unlike fromReferenceInterval, which counts from
    // 2001. The value is 08:05 UTC, and Berlin is one hour ahead in December.
    const platform::Date morning(1796717100.0); // Tuesday 2026-12-08 09:05 in Berlin
    // The English time has a narrow no-break space before AM, written as an escape because it
    // looks like a plain space and would not compare equal to one.
    const struct {
        const char* code;
        const char* when;
    } rows[] = {
        {"en", "Dec 8, 2026, 9:05\u202fAM"},
        {"de", "08.12.2026, 09:05"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        InterfaceLanguage language(row.code);
        // The four checks go down the order of priority. Without a date there is no calibration,
        // even when the learned flag is set. With a date, the learned flag replaces the date text,
        // and only a date without the flag is printed.
        EXPECT_EQ(calibrationText(std::nullopt, false), L("settings.posture.calibration.none"));
        EXPECT_EQ(calibrationText(std::nullopt, true), L("settings.posture.calibration.none")) << "none comes first";
        EXPECT_EQ(calibrationText(morning, true), L("settings.posture.calibration.learned"));
        EXPECT_EQ(calibrationText(morning, false),
                  platform::Bundle::main().localizedFormat("settings.posture.calibration.at %@", {row.when}));
    }
}

TEST(PostureControlsTest, CalibrationButtonsFollowBaselineCaptureAndAccess)
{
    using Access = MotionAuthorization;
    const CalibrationStatus idle = CalibrationStatus::idle();
    const CalibrationStatus capturing = CalibrationStatus::capturing(0.4);
    const CalibrationStatus failed = CalibrationStatus::failed(CalibrationStatus::Failure::moving);
    struct Case {
        bool baseline;
        CalibrationStatus status;
        Access access;
        CalibrationButtons buttons;
    };
    // Across these rows the first flag equals the baseline, the second needs a baseline and no
    // running capture, the third needs authorized access and no running capture, and the fourth is
    // set for a status other than idle. A denied access thus turns off the third but leaves the
    // second: an existing baseline does not need the sensor.
    const Case cases[] = {
        {false, idle, Access::authorized, {false, false, true, false}},
        {true, idle, Access::authorized, {true, true, true, false}},
        {true, capturing, Access::authorized, {true, false, false, true}},
        {true, failed, Access::authorized, {true, true, true, true}},
        {true, CalibrationStatus::succeeded(), Access::denied, {true, true, false, true}},
        {false, idle, Access::notDetermined, {false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calibrationButtons(c.baseline, c.status, c.access), c.buttons);
}

TEST(PostureControlsTest, SlidersKeepWholeStepsInTheirRanges)
{
    EXPECT_EQ(thresholdSlider.minimum, 6);
    EXPECT_EQ(thresholdSlider.maximum, 35);
    EXPECT_EQ(holdSlider.minimum, 3);
    EXPECT_EQ(holdSlider.maximum, 120);
    // Readouts drop the fraction, so 14.9 shows as 14 and the text does not claim a step the value
    // has not reached. The same holds for ruleLine below, where 15.9 and 8.2 become 15 and 8.
    EXPECT_EQ(sliderReadout(thresholdSlider, 14.9), "14°") << "truncated, not rounded";
    EXPECT_EQ(sliderReadout(holdSlider, 120.0), platform::Bundle::main().localizedFormat("unit.seconds %lld", {std::int64_t(120)}));
    // Values outside the range move to the nearer end: 2 becomes 6 and 99.5 becomes 35.
    EXPECT_EQ(sliderPosition(thresholdSlider, 2), 6);
    EXPECT_EQ(sliderPosition(thresholdSlider, 99.5), 35);
    // NaN compares false with both ends, so a plain clamp would let it through. It has to be
    // caught separately and gives the minimum.
    EXPECT_EQ(sliderPosition(holdSlider, std::nan("")), 3);
    // The arguments are 64-bit integers to match the %lld placeholders in the key.
    EXPECT_EQ(ruleLine(15.9, 8.2), platform::Bundle::main().localizedFormat("sensitivity.detail %lld %lld",
                                                                           {std::int64_t(15), std::int64_t(8)}));
    EXPECT_TRUE(showsCustomValues(SensitivityPreset::custom));
    EXPECT_FALSE(showsCustomValues(SensitivityPreset::balanced));
}

TEST(PostureControlsTest, PreviewHeadFollowsTheEngine)
{
    struct Case {
        PostureState state;
        std::optional<double> drop;
        PreviewLook look;
    };
    // The head moves only in the upright, drifting and slouching states, and only when there is a
    // drop. The pitch is the drop with its sign turned, held between -50 and 25, so 70 gives -50
    // and -40 gives 25. The learning, exercising and not connected rows pass a drop of 12 to show
    // that it is ignored there.
    const Case cases[] = {
        {PostureState::upright, 4.0, {-4.0, HeadTint::upright, false, true, false}},
        {PostureState::drifting, 70.0, {-50.0, HeadTint::drifting, false, true, false}},
        {PostureState::slouching, -40.0, {25.0, HeadTint::slouching, false, true, true}},
        {PostureState::upright, std::nullopt, {0, HeadTint::upright, false, false, false}},
        {PostureState::learning, 12.0, {0, HeadTint::upright, false, false, false}},
        {PostureState::exercising, 12.0, {0, HeadTint::upright, false, false, false}},
        {PostureState::notConnected, 12.0, {0, HeadTint::idle, true, false, false}},
        {PostureState::needsPermission, std::nullopt, {0, HeadTint::idle, true, false, false}},
        {PostureState::unsupportedHeadphones, std::nullopt, {0, HeadTint::idle, true, false, false}},
        {PostureState::away, std::nullopt, {0, HeadTint::idle, false, false, false}},
        {PostureState::paused, std::nullopt, {0, HeadTint::idle, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(previewLook(c.state, c.drop), c.look) << static_cast<int>(c.state);
}

TEST(SensitivityCardsTest, FixedRulesAndPlainIdentifiers)
{
    // The custom preset is offered only on request and then comes last, after the three fixed
    // ones.
    EXPECT_EQ(pickerPresets(false), (std::vector{SensitivityPreset::gentle, SensitivityPreset::balanced,
                                                 SensitivityPreset::strict}));
    EXPECT_EQ(pickerPresets(true).back(), SensitivityPreset::custom);
    EXPECT_EQ(presetRule(SensitivityPreset::gentle), (PresetRule{20, 30}));
    EXPECT_EQ(presetRule(SensitivityPreset::balanced), (PresetRule{15, 15}));
    EXPECT_EQ(presetRule(SensitivityPreset::strict), (PresetRule{10, 8}));
    // Custom has no fixed pair of numbers, so callers must expect an empty result. Its text is a
    // description of its own rather than the formatted rule.
    EXPECT_EQ(presetRule(SensitivityPreset::custom), std::nullopt);
    EXPECT_EQ(presetRuleText(SensitivityPreset::custom), L("sensitivity.custom.detail"));
    EXPECT_EQ(presetRuleText(SensitivityPreset::strict),
              platform::Bundle::main().localizedFormat("sensitivity.detail %lld %lld", {std::int64_t(10), std::int64_t(8)}));
    // The identifier is read under a Japanese interface, because a lookup that went through the
    // string table by mistake could still look right in English.
    InterfaceLanguage japanese("ja");
    EXPECT_EQ(presetIdentifier(SensitivityPreset::gentle), "sensitivity.gentle") << "never localised";
}

TEST(SensitivityCardsTest, TheDemoNodsWithTheWallClock)
{
    // The times below count from 2001, so negative ones lie before it.
    const auto at = [](double secondsSince2001) { return platform::Date::fromReferenceInterval(secondsSince2001); };
    struct Case {
        double seconds;
        double threshold;
        bool reduceMotion;
        DemoPose pose;
    };
    // The pose changes each 1.6 s: an even count of periods is upright, an odd one nods by the
    // threshold. 3.18 is in period 1 and 3.21 in period 2. A threshold of 60 stops at -50, and
    // Reduce Motion keeps the same moment upright. -1.0 floors to period -1, which is odd and must
    // nod; in C++ -1 % 2 is -1, so comparing that remainder with 1 would miss it.
    const Case cases[] = {
        {0.0, 15, false, {0, HeadTint::upright}},
        {1.58, 15, false, {0, HeadTint::upright}},
        {1.61, 15, false, {-15, HeadTint::drifting}},
        {3.18, 20, false, {-20, HeadTint::drifting}},
        {3.21, 20, false, {0, HeadTint::upright}},
        {1.6 * 101 + 0.5, 60, false, {-50, HeadTint::drifting}},
        {1.6 * 101 + 0.5, 60, true, {0, HeadTint::upright}},
        {-1.0, 15, false, {-15, HeadTint::drifting}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sensitivityDemoPose(at(c.seconds), c.threshold, c.reduceMotion), c.pose) << c.seconds;
}

} // namespace
} // namespace nulva
