/*
 * Checks how localized format strings are filled and how a resource folder is turned into strings,
 * info values and paths. The formatting tests feed tables of formats and typed arguments,
 * including broken ones, and expect text in every case. The fixture writes a small resource folder
 * for each test, from which a Bundle answers lookups, falling back from the chosen language to
 * English and then to the key itself. The last tests cover where the folder is found and how the
 * process-wide main bundle is swapped and put back.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using platform::Bundle;
using platform::FormatArg;
using platform::formatLocalized;

namespace {

TEST(FormatLocalized, FillsEachDirectiveFromItsArgument)
{
    struct Row {
        std::string format;
        std::vector<FormatArg> args;
        std::string expected;
    };
    using I = std::int64_t;
    using S = std::string;
    // An argument must match its directive's type, without conversion: %f given the integer 3
    // renders nothing. Positions count from 1, so %0$@ finds no argument. In %*d the star ends the
    // directive, and the d remains as plain text. The smallest 64-bit number is written as a
    // subtraction because its digits alone do not fit a long long.
    const std::vector<Row> table{
        {"plain text", {}, "plain text"},
        {"%@ and %@", {S("tea"), S("cake")}, "tea and cake"},
        {"%lld min", {I(42)}, "42 min"},
        {"%ld/%d/%i", {I(-1), I(2), I(-3)}, "-1/2/-3"},
        {"%u and %llu", {I(7), I(9000000000)}, "7 and 9000000000"},
        {"%lld", {I(-9223372036854775807LL - 1)}, "-9223372036854775808"},
        {"%f", {1.5}, "1.500000"},
        {"%.1f°", {12.345}, "12.3°"},
        {"%.0f%%", {99.6}, "100%"},
        {"%g", {0.25}, "0.25"},
        {"100%%", {}, "100%"},
        {"%02d:%02d", {I(5), I(7)}, "05:07"},
        {"%2$@ before %1$@", {S("a"), S("b")}, "b before a"},
        {"%1$lld of %1$lld", {I(3)}, "3 of 3"},
        // Missing or mismatched arguments render as nothing.
        {"%@ and %@", {S("tea")}, "tea and "},
        {"%lld", {S("ten")}, ""},
        {"%@", {I(5)}, ""},
        {"%f", {I(3)}, ""},
        {"%d", {2.5}, ""},
        {"%3$@", {S("a"), S("b")}, ""},
        // Hostile formats from a translation file.
        {"%n%@", {S("a"), S("b")}, "b"},
        {"%s", {S("a")}, ""},
        {"%p", {I(1)}, ""},
        {"%99999$@", {S("a")}, ""},
        {"%0$@", {S("a")}, ""},
        {"%99999999999999999999$@", {S("a")}, ""},
        {"trailing %", {}, "trailing "},
        {"trailing %ll", {I(1)}, "trailing "},
        {"%*d", {I(3), I(4)}, "d"},
        {"%", {}, ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(formatLocalized(row.format, row.args), row.expected);
    }
}

TEST(FormatLocalized, HugeWidthAndPrecisionAreCapped)
{
    // The format may ask for any width, but the output must stay small, or one bad translation
    // could demand a gigabyte of padding.
    EXPECT_LE(formatLocalized("%999999999d", {std::int64_t(1)}).size(), 64u);
    EXPECT_LE(formatLocalized("%.999999999f", {1.0}).size(), 40u);
    // The caps must not cut a real number: 1e300 has 301 digits, plus the point and 6 decimals,
    // which makes 308.
    EXPECT_EQ(formatLocalized("%f", {1e300}).size(), 308u);
}

// Holds a fresh resource folder for each test. The three language files differ on purpose: English
// is complete for the fallback, German lacks only.en and has a number under bad, and xx is valid
// JSON but not an object.
class BundleFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        write("Info.json", R"({"CFBundleShortVersionString": "1.2.3", "Build": 42})");
        write("strings/en.json", R"({"greeting": "Hello", "count": "%lld steps", "only.en": "English"})");
        write("strings/de.json", R"({"greeting": "Hallo", "count": "%lld Schritte", "bad": 5})");
        write("strings/xx.json", R"(["not", "a", "table"])");
    }
    void write(const std::string& name, const std::string& text)
    {
        // A failed ASSERT leaves only this helper, not its caller; when it happens during SetUp,
        // the test body does not run.
        ASSERT_TRUE(platform::writeFileAtomically(dir / name, text));
    }

    nulva::test::TempFolder dir;
};

TEST_F(BundleFolder, LooksUpTheLanguageThenEnglishThenGivesTheKey)
{
    Bundle bundle(dir.path());
    EXPECT_EQ(bundle.language(), "en");
    EXPECT_EQ(bundle.localizedString("greeting"), "Hello");

    bundle.setLanguage("de");
    struct Row {
        std::string key;
        std::string expected;
    };
    // only.en is absent from German and comes from English. bad is a number in German and absent
    // from English, so both steps fail and the key comes back.
    const std::vector<Row> table{
        {"greeting", "Hallo"},
        {"only.en", "English"},
        {"missing.key", "missing.key"},
        {"bad", "bad"}, // not a string in the table
        {"", ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(bundle.localizedString(row.key), row.expected);
    }
    EXPECT_EQ(bundle.localizedFormat("count", {std::int64_t(3)}), "3 Schritte");
    // The language passed here counts for this call alone in place of de; there is no fr table, so
    // English answers.
    EXPECT_EQ(bundle.localizedString("greeting", "fr"), "Hello");
}

TEST_F(BundleFolder, DamagedOrHostileLanguagesFallBack)
{
    Bundle bundle(dir.path());
    // Must exist before the first lookup of xx, which is where the damaged table is reported.
    platform::CapturingLogSink log;
    EXPECT_EQ(bundle.localizedString("greeting", "xx"), "Hello");
    EXPECT_EQ(log.messages().size(), 1u);
    // Joined to the strings folder as a path, this would reach de.json and give Hallo. Getting
    // Hello shows that the name is not followed.
    EXPECT_EQ(bundle.localizedString("greeting", "../strings/de"), "Hello");
    EXPECT_EQ(bundle.localizedString("greeting", ""), "Hello");
}

TEST_F(BundleFolder, InfoDictionaryAndResources)
{
    Bundle bundle(dir.path());
    EXPECT_EQ(bundle.infoString("CFBundleShortVersionString"), "1.2.3");
    // Build is the number 42. Only strings are returned, so it counts as absent and is not
    // converted.
    EXPECT_EQ(bundle.infoString("Build"), std::nullopt);
    EXPECT_EQ(bundle.infoString("Missing"), std::nullopt);
    // xx is listed although its table is unusable, since the list goes by the files and not by
    // their content.
    EXPECT_EQ(bundle.localizations(), (std::vector<std::string>{"de", "en", "xx"}));
    EXPECT_EQ(bundle.resourcePath("Info.json"), dir / "Info.json");
    EXPECT_EQ(bundle.resourcePath("head.glb"), std::nullopt);

    // A folder that does not exist still makes a usable bundle whose lookups give null, nothing or
    // the key.
    Bundle empty(dir / "nowhere");
    EXPECT_TRUE(empty.infoDictionary().is_null());
    EXPECT_TRUE(empty.localizations().empty());
    EXPECT_EQ(empty.localizedString("greeting"), "greeting");
}

TEST_F(BundleFolder, UnreadableInfoDictionaryIsNull)
{
    // Replaces the good file from SetUp before the bundle is made.
    write("Info.json", "{ not json");
    platform::CapturingLogSink log;
    Bundle bundle(dir.path());
    EXPECT_TRUE(bundle.infoDictionary().is_null());
    EXPECT_EQ(bundle.infoString("CFBundleShortVersionString"), std::nullopt);
}

TEST(Bundle, LocatesTheBuildTreeResourcesFromTheExecutable)
{
    // Takes the variable away for this test, since a value from the caller's environment would win
    // over the search.
    nulva::test::ScopedEnv resources("NULVA_RESOURCES", std::nullopt);
    // Both sides are normalised, because the same folder can be spelled with links or dot-dot
    // parts.
    EXPECT_EQ(std::filesystem::weakly_canonical(Bundle::locateResourceDir()),
              std::filesystem::weakly_canonical(NULVA_TEST_RESOURCES));
    const auto languages = Bundle(Bundle::locateResourceDir()).localizations();
    EXPECT_NE(std::find(languages.begin(), languages.end(), "en"), languages.end());
}

TEST(Bundle, EnvironmentOverridesTheLocation)
{
    nulva::test::ScopedEnv resources("NULVA_RESOURCES", "/opt/elsewhere/nulva");
    EXPECT_EQ(Bundle::locateResourceDir(), "/opt/elsewhere/nulva");
}

TEST(Bundle, SetMainInstallsAndRestores)
{
    nulva::test::TempFolder dir;
    Bundle mine(dir.path());
    // setMain hands back the bundle it replaces. It has to be installed again before mine is
    // destroyed, or the main bundle would point to a dead object.
    Bundle* previous = Bundle::setMain(&mine);
    EXPECT_EQ(&Bundle::main(), &mine);
    EXPECT_EQ(Bundle::setMain(previous), &mine);
}

} // namespace
