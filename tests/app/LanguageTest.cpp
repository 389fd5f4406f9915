/*
 * Checks how a language code is chosen and how string tables are loaded, validated and looked up.
 * A stored setting and the system's preferred languages are reduced to one known code; applying
 * that code puts its table in front of the normal lookup, provided the table parses and its
 * placeholders agree with the keys. The fixture works on small tables in a temporary folder, while
 * the last two tests read the real ones. The main bundle, the standard defaults and the language
 * code are shared by the whole process, so the tests that replace them put them back.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/StringTableCheck.h"
#include "app/UILanguage.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TempFolder.h"
#include "ui/style/CurrentUILanguage.h"

namespace nulva {
namespace {

// A known code is taken as it is. Anything else goes through the preferred languages in order, and
// the first whose language part is known wins, whatever its case, region or separator; English is
// the last resort. For "system" with pt-BR and de-DE, pt is not known, so the result is de.
TEST(UILanguageTest, NormalisesThroughThePreferredLanguages)
{
    using List = std::vector<std::string>;
    const struct {
        std::string value;
        List preferred;
        std::string code;
    } rows[] = {
        {"de", {"ja-JP"}, "de"},
        {"system", {"pt-BR", "de-DE"}, "de"},
        {"system", {"pt-BR"}, "en"},
        {"system", {}, "en"},
        {"EN", {"fr-FR"}, "fr"}, // not a known code: resolved, not lower-cased
        {"EN", {}, "en"},
        {"system", {"JA_jp"}, "ja"},
        {"system", {"tr_TR.UTF-8"}, "tr"},
        {"system", {"s", "sy", "system"}, "en"}, // "sy" is no code, "system" never matches
        {"pt", {"es-MX", "tr"}, "es"},
        {"", {"fr"}, "fr"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(normalizeUILanguage(row.value, row.preferred), row.code)
            << row.value << " " << testing::PrintToString(row.preferred);
}

// With nothing stored, with "EN" and with a number, the answer comes from the preferred list,
// which gives de; only the exact code "ja" overrides it. Reading must leave the stored "EN" alone.
TEST(UILanguageTest, TheStoredValueIsReadAsItIsAndNeverRewritten)
{
    platform::UserDefaults defaults;
    auto* previous = platform::UserDefaults::setStandard(&defaults);
    setPreferredLanguagesProvider([] { return std::vector<std::string>{"pt-BR", "de-DE"}; });

    EXPECT_EQ(storedUILanguage(), "de");
    defaults.set(uiLanguageKey, "EN");
    EXPECT_EQ(storedUILanguage(), "de");
    EXPECT_EQ(defaults.string(uiLanguageKey), "EN");
    defaults.set(uiLanguageKey, "ja");
    EXPECT_EQ(storedUILanguage(), "ja");
    defaults.set(uiLanguageKey, 7);
    EXPECT_EQ(storedUILanguage(), "de");

    // Both settings are process-wide, and the standard defaults point at a local object, so they
    // must be undone before the test returns.
    setPreferredLanguagesProvider(nullptr);
    platform::UserDefaults::setStandard(previous);
}

// The signature has one letter per argument, placed by argument number and not by order in the
// text. That is why "%2$@ then %1$lld" gives "is", and why a lone third argument gives "__s" with
// the gaps marked. A translation may therefore reorder its arguments and still match its key.
TEST(StringTableCheckTest, PlaceholderSignatures)
{
    const struct {
        const char* format;
        const char* signature;
    } rows[] = {
        {"plain", ""},
        {"status.slouchingFor %lld", "i"},
        {"intents.today.done %@ %@", "ss"},
        {"%2$@ then %1$lld", "is"},
        {"100%% sure", ""},
        {"%.1f degrees", "f"},
        {"%d and %u", "ii"},
        {"%3$@", "__s"},
        {"cut %", ""},
        {"%s", "?"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(placeholderSignature(row.format), row.signature) << row.format;
}

// A bundle of its own: English, German, a damaged French and a Spanish table whose text
// takes other arguments than its key.
class LanguageOverrideTest : public testing::Test {
protected:
    // The tables are written before any lookup. The French one breaks off inside a string, so it
    // is not valid JSON; the Spanish one is valid but takes text where its key has a number.
    LanguageOverrideTest()
        : m_bundle(m_dir.path())
        , m_previous(platform::Bundle::setMain(&m_bundle))
    {
        std::filesystem::create_directories(m_dir / "strings");
        write("en", R"({"greeting": "Hello", "count %lld": "%lld steps"})");
        write("de", R"({"greeting": "Hallo", "count %lld": "%lld Schritte"})");
        write("fr", R"({"greeting": "Bonj)");
        write("es", R"({"greeting": "Hola", "count %lld": "%@ pasos"})");
        setCurrentUILanguageCode("en");
    }
    // The override is reset while this bundle is still the main one, and the former bundle is put
    // back before the members are destroyed, so the process never keeps a pointer to a dead
    // bundle.
    ~LanguageOverrideTest() override
    {
        applyUILanguageOverride("en");
        platform::Bundle::setMain(m_previous);
    }

    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when this returns.
    void write(const std::string& code, const std::string& text)
    {
        std::ofstream(m_dir / "strings" / (code + ".json")) << text;
    }

    // Declared before the bundle, which is built from its path; members are initialised in this
    // order and destroyed in reverse.
    nulva::test::TempFolder m_dir;
    platform::Bundle m_bundle;
    platform::Bundle* m_previous;
    platform::CapturingLogSink m_logs;
};

// Three kinds of code: one with a table, one without, and one that is a path. Joined to the
// folder, "../strings/de" would reach the German file, so "Hello" shows that it was refused.
TEST_F(LanguageOverrideTest, LookupsFollowTheAppliedCode)
{
    applyUILanguageOverride("de");
    EXPECT_EQ(currentUILanguageCode(), "de");
    EXPECT_EQ(m_bundle.localizedString("greeting"), "Hallo");
    EXPECT_EQ(m_bundle.localizedFormat("count %lld", {std::int64_t(3)}), "3 Schritte");

    // No table: the normal lookup, nothing logged; the code is still the one in force.
    applyUILanguageOverride("ja");
    EXPECT_EQ(currentUILanguageCode(), "ja");
    EXPECT_EQ(m_bundle.localizedString("greeting"), "Hello");
    EXPECT_TRUE(m_logs.entries().empty());

    // A code is never a path.
    applyUILanguageOverride("../strings/de");
    EXPECT_EQ(m_bundle.localizedString("greeting"), "Hello");
}

// A table is refused as a whole. The Spanish greeting is fine by itself, yet it is not used,
// because another entry has the signature "s" where its key has "i".
TEST_F(LanguageOverrideTest, DamagedAndMismatchedTablesAreRefusedAndLogged)
{
    applyUILanguageOverride("fr");
    EXPECT_EQ(m_bundle.localizedString("greeting"), "Hello");
    EXPECT_EQ(m_logs.count("string table fr unreadable; using the normal lookup"), 1u);

    applyUILanguageOverride("es");
    EXPECT_EQ(m_bundle.localizedString("greeting"), "Hello");
    EXPECT_EQ(m_bundle.localizedFormat("count %lld", {std::int64_t(2)}), "2 steps");
    // The French message comes first, so the Spanish one is at index 1; it has to name the key at
    // fault.
    const auto messages = m_logs.messages("app");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find("\"count %lld\""), std::string::npos) << messages[1];
}

// The file is spoiled on disk while its table is in use, so a new read would show up as a log
// entry.
TEST_F(LanguageOverrideTest, TheSameCodeAgainKeepsTheLoadedTable)
{
    applyUILanguageOverride("de");
    EXPECT_EQ(m_bundle.localizedString("greeting"), "Hallo");
    // Damaged after loading: applying the same code does not read it again...
    write("de", "{");
    applyUILanguageOverride("de");
    EXPECT_TRUE(m_logs.entries().empty());
    EXPECT_EQ(m_bundle.localizedString("greeting"), "Hallo");
    // ...another code in between does.
    applyUILanguageOverride("en");
    applyUILanguageOverride("de");
    EXPECT_EQ(m_logs.count("string table de unreadable; using the normal lookup"), 1u);
}

// Every table of the program carries every key of English, with the same arguments.
TEST(StringTablesTest, EveryLanguageHasEveryKeyWithItsArguments)
{
    const auto dir = platform::Bundle::main().resourceDir() / "strings";
    const auto english = checkStringTable(dir / "en.json");
    ASSERT_TRUE(english.usable());
    std::vector<std::string> keys;
    {
        // A missing text comes back as the key itself, so a result different from the key proves
        // that the entry exists.
        platform::Bundle bundle(platform::Bundle::main().resourceDir());
        for (const char* key : {"intents.today.done %@ %@", "loginItem.failed %@", "menu.settings",
                                "intents.error.locked", "intents.error.noAirPods"})
            EXPECT_NE(bundle.localizedString(key, "en"), key);
    }
    for (const char* code : {"en", "tr", "de", "es", "fr", "ja"}) {
        const auto verdict = checkStringTable(dir / (std::string(code) + ".json"));
        EXPECT_TRUE(verdict.usable()) << code << " " << testing::PrintToString(verdict.mismatched);
        platform::Bundle bundle(platform::Bundle::main().resourceDir());
        for (const char* key : {"intents.pause.done %@", "intents.today.none %@", "menu.about",
                                "loginItem.needsApproval", "pause.untilTomorrow"}) {
            // A text equal to the English one would mean an entry was copied and never translated.
            // English is skipped, since it would be compared with itself.
            if (std::string(code) != "en") {
                EXPECT_NE(bundle.localizedString(key, code), bundle.localizedString(key, "en")) << code << " " << key;
            }
        }
    }
}

// A table addresses the user one way throughout: German and Spanish as a friend ("du", "tú"),
// French and Turkish formally ("vous", "siz"); a word of the other register is a slip. Both
// the program's tables and the widget's.
TEST(StringTablesTest, EachLanguageKeepsOneRegister)
{
    // Case matters only in German, where "Sie" is the formal address and "sie" means she or they.
    // The other languages are lower-cased, so that a word at the start of a sentence is found too.
    const struct {
        const char* code;
        bool caseMatters;
        std::vector<std::string> otherRegister;
    } registers[] = {
        {"de", true, {"Sie", "Ihr", "Ihre", "Ihren", "Ihrem", "Ihrer", "Ihres", "Ihnen"}},
        {"es", false, {"usted", "ustedes"}},
        {"fr", false, {"tu", "te", "toi", "ton", "ta", "tes", "t’", "t'"}},
        {"tr", false, {"sen", "seni", "sana", "senin", "sende", "senden", "seninle"}},
    };
    const std::filesystem::path folders[] = {platform::Bundle::main().resourceDir() / "strings", NULVA_WIDGET_STRINGS};
    for (const auto& language : registers) {
        for (const auto& folder : folders) {
            std::ifstream in(folder / (std::string(language.code) + ".json"));
            // A missing or damaged file makes the parser throw, which fails the test instead of
            // passing over the folder.
            const nlohmann::json table = nlohmann::json::parse(in);
            for (const auto& [key, value] : table.items()) {
                std::string text = value.get<std::string>();
                if (!language.caseMatters)
                    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
                // Words: runs between spaces and punctuation; an elided "t’" keeps its apostrophe.
                std::string word;
                // Compares the word collected so far and then empties it. Whole words must match,
                // so "tutoriel" does not count as "tu"; only an elided form matches as a prefix,
                // as "t'" does in "t'aide". An empty word matches nothing, so separators in a row
                // do no harm.
                const auto check = [&] {
                    for (const std::string& other : language.otherRegister) {
                        const bool elision = other.size() > 1 && (other.ends_with("'") || other.ends_with("’"));
                        if (word == other || (elision && word.starts_with(other)))
                            ADD_FAILURE() << language.code << " " << key << ": \"" << value.get<std::string>() << "\"";
                    }
                    word.clear();
                };
                // The split goes byte by byte. All separators are ASCII, so a multi-byte character
                // such as "’" is never cut.
                for (const char c : text) {
                    if (std::string_view(" .,;:!?()-\"").find(c) != std::string_view::npos)
                        check();
                    else
                        word += c;
                }
                // The last word has no separator after it and would otherwise go unchecked.
                check();
            }
        }
    }
}

} // namespace
} // namespace nulva
