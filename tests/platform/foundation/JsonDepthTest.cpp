/*
 * Checks how JSON text is read under depth and size bounds and how values are written back. Two
 * helpers build the text, one going deep and one going wide, and tables of rows feed it to the
 * scan and the parser. The parsing tests then follow what a refusal reports, how an oversized
 * number stays in the tree as a marker, and how a callback drops object members during the parse.
 * The last test turns to writing, where a value that JSON cannot hold is expected to yield a
 * reason and no text.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonDepth.h"

namespace {

// Levels alternate, an array at even indexes and an object with key k at odd ones, so both kinds
// count towards the depth: nested(3) gives [{"k":[1]}]. An empty inner puts the number 1 at the
// core, which adds no level.
std::string nested(std::size_t depth, const std::string& inner = "")
{
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += i % 2 ? "{\"k\":" : "[";
    text += inner.empty() ? "1" : inner;
    // Closers go from the innermost level out, so level i - 1 picks the same kind as its opener.
    // The index is unsigned, hence the count down to 1 with the subtraction inside.
    for (std::size_t i = depth; i > 0; --i)
        text += (i - 1) % 2 ? "}" : "]";
    return text;
}

// The closing 1 takes the place after the last comma, so the text stays valid JSON: wide(2) gives
// [[1],[1],1]. However many items there are, the depth is two.
std::string wide(std::size_t items)
{
    std::string text = "[";
    for (std::size_t i = 0; i < items; ++i)
        text += "[1],";
    return text + "1]";
}

TEST(JsonParse, ADocumentDeeperThanSixtyFourIsRefusedUnbuilt)
{
    // The row with a hundred closing brackets in front catches a counter that runs below zero: 65
    // - 100 would leave it at -35, and the 65 real levels would seem to fit.
    const struct {
        const char* name;
        std::string text;
        bool read;
    } rows[] = {
        {"64 deep", nested(64), true},
        {"65 deep", nested(65), false},
        {"brackets in a string do not count", nested(64, "\"[[[{{{\\\"[[[\""), true},
        {"closing brackets first do not make room", std::string(100, ']') + nested(65), false},
        {"a million deep", std::string(1'000'000, '[') + std::string(1'000'000, ']'), false},
        {"wide, not deep", wide(50000), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The scan and the parser have to agree: what the scan turns down comes back from
        // parseJson as a discarded value, not as an exception.
        EXPECT_EQ(platform::jsonNestsWithin(row.text), row.read);
        const nlohmann::json parsed = platform::parseJson(row.text);
        if (row.read && row.text.front() != ']')
            EXPECT_FALSE(parsed.is_discarded());
        else
            EXPECT_TRUE(parsed.is_discarded());
    }
    EXPECT_TRUE(platform::parseJson("{\"a\":").is_discarded());
    EXPECT_EQ(platform::parseJsonDocument(nested(65)).error, "nested deeper than 64");
    EXPECT_EQ(platform::parseJsonDocument(nested(65)).refusal, platform::JsonParse::Refusal::tooDeep);
    // The braces give the byte bound and then the depth bound. nested(9) is 35 bytes long, well
    // under 1000, so the depth alone causes this refusal.
    EXPECT_EQ(platform::parseJsonDocument(nested(9), {1000, 8}).error, "nested deeper than 8");
}

TEST(JsonParse, TextLargerThanTheBoundIsRefusedUnread)
{
    // One bracket, 98 spaces and one bracket make 100 bytes. The bound is inclusive: 100 lets the
    // text through and 99 refuses it.
    const std::string text = "[" + std::string(98, ' ') + "]";
    EXPECT_TRUE(platform::parseJsonDocument(text, {100, 64}));
    const platform::JsonParse refused = platform::parseJsonDocument(text, {99, 64});
    EXPECT_EQ(refused.refusal, platform::JsonParse::Refusal::tooLarge);
    EXPECT_EQ(refused.error, "larger than 99 bytes");
    EXPECT_TRUE(refused.value.is_discarded());
    EXPECT_EQ(platform::parseJsonDocument("[1,]").error, "not valid JSON");
}

// The library refused a whole document for one number too large for a double (1e999). It is
// read as a marker in its place, and only a reader that wanted that number refuses it.
TEST(JsonParse, ANumberTooLargeForADoubleIsReadAsAnOverflowInItsPlace)
{
    using nlohmann::json;
    const json overflow = platform::parseJson("1e999");
    // The marker is neither a number nor null, so a reader that asks for either kind does not
    // mistake it for a real value.
    ASSERT_TRUE(platform::isJsonOverflow(overflow));
    EXPECT_FALSE(overflow.is_number());
    EXPECT_FALSE(overflow.is_null());
    const struct {
        const char* name;
        std::string text;
        // Where the overflows sit; the rest of the document as it reads.
        std::vector<json::json_pointer> overflows;
        json rest;
    } rows[] = {
        {"in an object", R"({"a":1e999,"b":2})", {json::json_pointer("/a")}, json{{"b", 2}}},
        {"negative, capital exponent", R"([-1E+400])", {json::json_pointer("/0")}, json::array()},
        {"400 digits", "[" + std::string(400, '9') + "]", {json::json_pointer("/0")}, json::array()},
        {"nulls around it stay null", R"([null,1e999,null,{"a":null,"b":1e400,"n":"null"}])",
         {json::json_pointer("/1"), json::json_pointer("/3/b")},
         json::parse(R"([null,null,{"a":null,"n":"null"}])")},
        {"as a key's text it is text", R"({"1e999":"1e999"})", {}, json{{"1e999", "1e999"}}},
        {"tiny is zero", R"([1e-999,1.7976931348623157e308])", {}, json::parse(R"([0.0,1.7976931348623157e308])")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform::JsonParse parsed = platform::parseJsonDocument(row.text);
        ASSERT_TRUE(parsed) << parsed.error;
        // Back to front, because erasing an array element moves the later ones down. With /1 and
        // /3/b, taking /1 first would turn index 3 into 2 and the second pointer would miss.
        for (auto it = row.overflows.rbegin(); it != row.overflows.rend(); ++it) {
            EXPECT_TRUE(platform::isJsonOverflow(parsed.value.at(*it))) << it->to_string();
            json& parent = parsed.value[it->parent_pointer()];
            if (parent.is_array())
                parent.erase(std::stoul(it->back()));
            else
                parent.erase(it->back());
        }
        // With the markers erased, equality shows that the neighbours were left as they were, real
        // nulls included.
        EXPECT_EQ(parsed.value, row.rest);
    }
    // An oversized number does not excuse bad syntax around it: a stray letter, a missing comma, a
    // number as key and a trailing comma each refuse the whole text.
    for (const char* broken : {"[1e999x]", "[1e999 1]", "{1e999:1}", "[1e999,]"})
        EXPECT_FALSE(platform::parseJsonDocument(broken)) << broken;
}

TEST(JsonParse, SkippedMembersAreParsedButNeverBuilt)
{
    // Records the key path of each question, so the test can check the order and also which
    // members were not asked about.
    std::vector<std::vector<std::string>> asked;
    const auto skip = [&asked](const std::vector<std::string>& keys) {
        asked.push_back(keys);
        return keys.back() == "x";
    };
    const platform::JsonParse parsed
        = platform::parseJsonDocument(R"({"a":{"x":[1e999,{"x":1}],"y":[{"x":2,"z":3}]},"x":null,"b":1})", {}, skip);
    ASSERT_TRUE(parsed) << parsed.error;
    EXPECT_EQ(parsed.value, nlohmann::json::parse(R"({"a":{"y":[{"z":3}]},"b":1})"));
    // Array positions appear in the path as text, here "0". The x nested inside the skipped a/x is
    // missing from the list, since nothing below a skipped member is asked about.
    EXPECT_EQ(asked, (std::vector<std::vector<std::string>>{
                         {"a"}, {"a", "x"}, {"a", "y"}, {"a", "y", "0", "x"}, {"a", "y", "0", "z"}, {"x"}, {"b"}}));
    EXPECT_FALSE(platform::parseJsonDocument(R"({"x":[}],"b":1})", {}, skip)) << "skipped text must still be JSON";
}

TEST(JsonWrite, RefusesWhatJsonCannotHoldInsteadOfWritingSomethingElse)
{
    using nlohmann::json;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        json value;
        const char* why;
    } refused[] = {
        {"NaN", json{{"a", nan}}, "number not finite"},
        {"infinity deep inside", json{{"a", json::array({1, json{{"b", -inf}}})}}, "number not finite"},
        {"an overflow read back", platform::parseJson(R"({"a":1e999})"), "number out of range"},
        {"binary", json::binary({1, 2}), "value not JSON"},
        {"text not UTF-8", json{{"a", "\xff"}}, "text not UTF-8"},
        {"a key not UTF-8", json{{"\xc3\x28", 1}}, "text not UTF-8"},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        std::string why;
        // On refusal the result is empty and the reason goes to the last argument.
        EXPECT_FALSE(platform::writeJson(row.value, platform::JsonLayout::compact, platform::InvalidUtf8::refuse, &why));
        EXPECT_EQ(why, row.why);
    }

    // The bad byte turns into U+FFFD, the bytes EF BF BD. Key a comes out before b because
    // nlohmann::json sorts its keys.
    EXPECT_EQ(platform::writeJson(json{{"b", 1}, {"a", "\xff"}}, platform::JsonLayout::compact,
                                  platform::InvalidUtf8::replace),
              "{\"a\":\"\xef\xbf\xbd\",\"b\":1}");
    // The indented layout uses four spaces, keeps an empty array on one line and ends with a
    // newline, which the compact one does not add.
    EXPECT_EQ(platform::writeJson(json{{"b", 0.1}, {"a", json::array()}}, platform::JsonLayout::indented),
              "{\n    \"a\": [],\n    \"b\": 0.1\n}\n");
    // ordered_json keeps the order of insertion, so z has to stay in front of a.
    nlohmann::ordered_json ordered;
    ordered["z"] = 1;
    ordered["a"] = "\n";
    EXPECT_EQ(platform::writeJson(ordered), "{\"z\":1,\"a\":\"\\n\"}");
}

} // namespace
