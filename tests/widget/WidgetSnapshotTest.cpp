/*
 * Pins the JSON form of a widget snapshot from both sides: what decode accepts, what it refuses
 * and with which kind and key, and what encode will not write. One complete document is the base
 * for most cases, which change a single key of it so that a refusal can be traced to that key.
 * Both directions return an optional result and can report the reason through a pointer argument.
 * The round trip ties them together: the base text, once decoded, must encode to the same bytes.
 */
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/IsoDate.h"
#include "widget/WidgetSnapshot.h"

namespace nulva {
namespace {

using RefusalKind = WidgetSnapshot::Refusal::Kind;

// Key order, spacing and number spelling matter here, because the round trip compares encode's
// output with this text byte for byte.
const char* const valid = R"({"validUntil":"2026-03-05T23:00:00Z","score":0.86,"scoreText":"86%",)"
                          R"("headline":"Great posture","load":0.34,"loadText":"34%","loadBand":1,)"
                          R"("loadBandTitle":"Building","strip":[0,1,2,3],"todayLabel":"Today","loadLabel":"Neck load"})";

// valid with one key's value replaced (or the key removed, for null).
std::string with(const std::string& key, const nlohmann::json& value, bool remove = false)
{
    // ordered_json keeps the keys in their written order, where plain nlohmann::json would sort
    // them; a new key such as "future" goes to the end.
    auto json = nlohmann::ordered_json::parse(valid);
    // The flag alone removes the key. A nullptr value without it leaves the key holding a JSON
    // null, so the two "score" cases below are different documents.
    if (remove)
        json.erase(key);
    else
        json[key] = value;
    return json.dump();
}

TEST(WidgetSnapshotTest, DecodesWhatItEncodes)
{
    const auto snapshot = WidgetSnapshot::decode(valid);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(platform::IsoDate::format(snapshot->validUntil), "2026-03-05T23:00:00Z");
    EXPECT_EQ(snapshot->score, 0.86);
    EXPECT_EQ(snapshot->strip, (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(WidgetSnapshot::encode(*snapshot), valid);

    // No score: absent and null both read as none; written back without the key.
    for (const std::string& text : {with("score", nullptr, true), with("score", nullptr)}) {
        const auto unscored = WidgetSnapshot::decode(text);
        ASSERT_TRUE(unscored) << text;
        EXPECT_FALSE(unscored->score);
        // The closing quote in the search keeps "scoreText", which is still written, from
        // matching.
        EXPECT_EQ(WidgetSnapshot::encode(*unscored)->find("score\""), std::string::npos);
    }
    // Unknown keys are ignored; an offset is a zone too; an empty strip is a strip.
    EXPECT_TRUE(WidgetSnapshot::decode(with("future", {{"nested", true}})));
    // Midnight on 6 March at +01:00 is 23:00 UTC on 5 March, the same instant as in the base text.
    const auto offset = WidgetSnapshot::decode(with("validUntil", "2026-03-06T00:00:00+01:00"));
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->validUntil, WidgetSnapshot::decode(valid)->validUntil);
    EXPECT_TRUE(WidgetSnapshot::decode(with("strip", nlohmann::json::array())));
}

TEST(WidgetSnapshotTest, RefusesWhatIsNotExactlyTheFormat)
{
    // The key is empty where the text as a whole is refused, and otherwise names the offending
    // member. A null is no score for "score" but mistyped for "scoreText". For "loadBand", 1.0 is
    // refused although its value is whole, and 18446744073709551615 exceeds the signed 64-bit
    // range. The 1e400 and -1e999 rows are raw text because a double cannot hold them, and
    // nlohmann would dump an infinity as null.
    const struct {
        std::string text;
        RefusalKind kind;
        const char* key;
    } rows[] = {
        {"", RefusalKind::notJSON, ""},
        {valid + std::string(1, '}'), RefusalKind::notJSON, ""},
        {std::string(valid).substr(0, 60), RefusalKind::notJSON, ""},
        {"[1,2]", RefusalKind::notAnObject, ""},
        {"null", RefusalKind::notAnObject, ""},
        {with("validUntil", nullptr, true), RefusalKind::missing, "validUntil"},
        {with("loadLabel", nullptr, true), RefusalKind::missing, "loadLabel"},
        {with("strip", nullptr, true), RefusalKind::missing, "strip"},
        {with("validUntil", "2026-03-05T23:00:00.5Z"), RefusalKind::badDate, "validUntil"},
        {with("validUntil", "2026-03-05T23:00:00"), RefusalKind::badDate, "validUntil"},
        {with("validUntil", "2026-02-30T00:00:00Z"), RefusalKind::badDate, "validUntil"},
        {with("validUntil", 1772751600), RefusalKind::mistyped, "validUntil"},
        {with("score", "86%"), RefusalKind::mistyped, "score"},
        {with("score", false), RefusalKind::mistyped, "score"},
        {with("headline", 7), RefusalKind::mistyped, "headline"},
        {with("scoreText", nullptr), RefusalKind::mistyped, "scoreText"},
        {with("load", "0.3"), RefusalKind::mistyped, "load"},
        {with("loadBand", 1.0), RefusalKind::mistyped, "loadBand"},
        {with("loadBand", "1"), RefusalKind::mistyped, "loadBand"},
        {with("loadBand", 18446744073709551615ull), RefusalKind::mistyped, "loadBand"},
        {with("strip", {1, 2.5}), RefusalKind::mistyped, "strip"},
        {with("strip", {1, nullptr}), RefusalKind::mistyped, "strip"},
        {with("strip", {{"a", 1}}), RefusalKind::mistyped, "strip"},
        // Numbers too large for a double: no snapshot, refused as the value they stand in.
        {R"({"validUntil":"2026-03-05T23:00:00Z","scoreText":"-","headline":"h","load":1e400,"loadText":"x",)"
         R"("loadBand":0,"loadBandTitle":"t","strip":[],"todayLabel":"a","loadLabel":"b"})",
         RefusalKind::mistyped, "load"},
        {R"({"validUntil":"2026-03-05T23:00:00Z","score":-1e999,"scoreText":"-","headline":"h","load":0,)"
         R"("loadText":"x","loadBand":0,"loadBandTitle":"t","strip":[],"todayLabel":"a","loadLabel":"b"})",
         RefusalKind::mistyped, "score"},
    };
    for (const auto& row : rows) {
        // A fresh refusal for each row, so that a kind or key left from the row before cannot
        // satisfy the checks.
        WidgetSnapshot::Refusal refusal;
        EXPECT_FALSE(WidgetSnapshot::decode(row.text, &refusal)) << row.text;
        EXPECT_EQ(refusal.kind, row.kind) << row.text;
        EXPECT_EQ(refusal.key, row.key) << row.text;
    }
}

// No number that is not finite, and no date the reader could not read, reaches a file.
TEST(WidgetSnapshotTest, EncodeRefusesWhatTheReaderWouldRefuse)
{
    WidgetSnapshot snapshot = *WidgetSnapshot::decode(valid);
    std::string why;
    snapshot.load = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(WidgetSnapshot::encode(snapshot, &why));
    EXPECT_EQ(why, "the load is not a finite number");
    // One snapshot runs through all the steps, so the load is made finite again before the score
    // is spoiled; the next refusal can then only concern the score.
    snapshot.load = 0.5;
    snapshot.score = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(WidgetSnapshot::encode(snapshot, &why));
    EXPECT_EQ(why, "the score is not a finite number");
    // An absent score is allowed, which leaves the date as the only thing to refuse.
    snapshot.score.reset();
    snapshot.validUntil = platform::Date::distantFuture() + 1e12;
    EXPECT_FALSE(WidgetSnapshot::encode(snapshot, &why));

    // Texts that are not UTF-8 are written replaced, never refused.
    snapshot.validUntil = platform::Date(0);
    // The byte 0xFF occurs nowhere in valid UTF-8. The space after it also ends the hex escape,
    // which would otherwise swallow the b of "byte". It comes back as U+FFFD, three bytes long.
    snapshot.headline = "bad \xff byte";
    const auto text = WidgetSnapshot::encode(snapshot);
    ASSERT_TRUE(text);
    EXPECT_EQ(WidgetSnapshot::decode(*text)->headline, "bad \xEF\xBF\xBD byte");
}

} // namespace
} // namespace nulva
