/*
 * Checks the widget's translated texts and the app group identifier against real resource folders
 * and small made-up inputs. The string tests read the language tables directly, then go through
 * the main bundle, whose language decides what a lookup returns. The app group tests cover how an
 * info dictionary yields an identifier, with a built-in one as the fallback, and that the
 * application and the widget arrive at the same one.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "tests/support/TempFolder.h"
#include "widget/AppGroup.h"
#include "widget/NulvaWidgetProvider.h"
#include "widget/WidgetStrings.h"

namespace nulva {
namespace {

nlohmann::json table(const std::filesystem::path& folder, const std::string& language)
{
    // With exceptions off, a file that is missing or malformed gives a discarded value, so the
    // callers' is_object checks fail instead of the parse throwing.
    std::ifstream file(folder / "strings" / (language + ".json"));
    return nlohmann::json::parse(file, nullptr, false);
}

// Every key the widget looks up has a text in each of its six tables, translated.
TEST(WidgetStringsTest, EveryKeyInEveryTable)
{
    const std::filesystem::path folder = NULVA_WIDGET_TEST_RESOURCES;
    const auto english = table(folder, "en");
    ASSERT_TRUE(english.is_object());
    for (const std::string& language : WidgetStrings::supportedLanguages()) {
        const auto texts = table(folder, language);
        ASSERT_TRUE(texts.is_object()) << language;
        // Together with the lookup of each key below, the equal count also catches a table with a
        // leftover key that the widget no longer looks up.
        EXPECT_EQ(texts.size(), WidgetStrings::keys().size()) << language;
        for (const std::string& key : WidgetStrings::keys()) {
            // contains has to come first: operator[] on a const json object requires the key to
            // exist.
            ASSERT_TRUE(texts.contains(key) && texts[key].is_string()) << language << " " << key;
            EXPECT_FALSE(texts[key].get<std::string>().empty()) << language << " " << key;
            // The name may stay the same in a language.
            if (language != "en" && key != "widget.display_name") {
                EXPECT_NE(texts[key], english[key]) << language << " " << key;
            }
        }
    }
}

TEST(WidgetStringsTest, LanguageOfTheDesktopAndLookups)
{
    // The first preferred language with a table wins: pt-BR has none, so tr_TR.UTF-8 gives "tr".
    // Case, region, encoding and an @ modifier do not count, and English is the answer when
    // nothing matches or the list is empty.
    const struct {
        std::vector<std::string> preferred;
        const char* language;
    } rows[] = {
        {{"de-DE", "en-US"}, "de"}, {{"pt-BR", "tr_TR.UTF-8"}, "tr"}, {{"JA"}, "ja"},
        {{"zh-Hant-TW"}, "en"},     {{}, "en"},                       {{"fr@euro"}, "fr"},
        {{"C"}, "en"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(WidgetStrings::chooseLanguage(row.preferred), row.language) << testing::PrintToString(row.preferred);

    platform::Bundle bundle(NULVA_WIDGET_TEST_RESOURCES);
    // The lookups below take no bundle and use the main one, so the test puts its own in place and
    // keeps the previous one to restore.
    platform::Bundle* previous = platform::Bundle::setMain(&bundle);
    bundle.setLanguage("de");
    EXPECT_EQ(WidgetStrings::localized("widget.placeholder.today"), "Heute");
    EXPECT_EQ(NulvaWidgetProvider::placeholderSnapshot().todayLabel, "Heute");
    // Changing the language of the same bundle must show in the next placeholder, so its texts
    // cannot be kept from an earlier call.
    bundle.setLanguage("fr");
    EXPECT_EQ(NulvaWidgetProvider::placeholderSnapshot().todayLabel, "Aujourd’hui");
    // A key without a text comes back as itself.
    EXPECT_EQ(WidgetStrings::localized("widget.no.such.key"), "widget.no.such.key");
    // The checks above are EXPECTs, which do not return on failure, so this line is still reached
    // and the main bundle does not go on pointing at a local that is about to be destroyed.
    platform::Bundle::setMain(previous);
}

TEST(AppGroupTest, TheInfoValueOnlyWhenItIsANonEmptyString)
{
    // Anything but a non-empty string falls back to the built-in identifier, including an info
    // value that is null or an array that merely contains the key's name.
    const struct {
        nlohmann::json info;
        std::string identifier;
    } rows[] = {
        {nlohmann::json{{"QuorvaleAppGroup", "group.example"}}, "group.example"},
        {nlohmann::json{{"QuorvaleAppGroup", ""}}, "QZ7WM4RT2N.studio.quorvale.Nulva"},
        {nlohmann::json{{"QuorvaleAppGroup", 42}}, "QZ7WM4RT2N.studio.quorvale.Nulva"},
        {nlohmann::json{{"QuorvaleAppGroup", nullptr}}, "QZ7WM4RT2N.studio.quorvale.Nulva"},
        {nlohmann::json::object(), "QZ7WM4RT2N.studio.quorvale.Nulva"},
        {nlohmann::json(), "QZ7WM4RT2N.studio.quorvale.Nulva"},
        {nlohmann::json::array({"QuorvaleAppGroup"}), "QZ7WM4RT2N.studio.quorvale.Nulva"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(appGroupIdentifier(row.info), row.identifier) << row.info.dump();
    EXPECT_EQ(std::string(builtInAppGroupIdentifier).size(), 32u);
    // Equal addresses mean that both calls return a reference to one stored string, not a new one
    // each time.
    EXPECT_EQ(&appGroupIdentifier(), &appGroupIdentifier());
}

// Both programs, each with its own bundle, find the same container; also when one carries an
// empty "QuorvaleAppGroup".
TEST(AppGroupTest, BothProgramsAgree)
{
    const platform::Bundle application(NULVA_APP_TEST_RESOURCES);
    const platform::Bundle widget(NULVA_WIDGET_TEST_RESOURCES);
    EXPECT_EQ(appGroupIdentifier(application.infoDictionary()), appGroupIdentifier(widget.infoDictionary()));

    test::TempFolder dir;
    dir.write("Info.json", R"({"CFBundleIdentifier": "studio.quorvale.Nulva.Widget", "QuorvaleAppGroup": ""})");
    const platform::Bundle emptyGroup(dir.path());
    // An empty value yields the built-in identifier, so this equality also requires the
    // application's own info to resolve to it.
    EXPECT_EQ(appGroupIdentifier(emptyGroup.infoDictionary()), appGroupIdentifier(application.infoDictionary()));
}

} // namespace
} // namespace nulva
