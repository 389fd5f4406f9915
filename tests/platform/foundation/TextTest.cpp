/*
 * Checks the UTF-8 decoder and the text helpers built for outside input: trimming, ASCII
 * lower-casing and quoting for the log. A small encoder written here gives the decoder an
 * independent partner for the round trip, and tables of byte strings cover the ill-formed cases.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/foundation/Text.h"

using platform::decodeUtf8;
using platform::isValidUtf8;
using platform::trimmed;

namespace {

// Takes six bits per continuation byte from the low end, with the rest in the lead byte: U+20AC
// becomes E2 82 AC. It does not reject surrogates or values above U+10FFFF, so the caller has to
// leave them out.
std::string encoded(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

TEST(Utf8, EveryScalarValueRoundTrips)
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Jumps over the surrogates D800 to DFFF, which are not scalar values and have no valid
        // UTF-8 form.
        if (c == 0xD800)
            c = 0xE000;
        const std::string bytes = encoded(c);
        const auto decoded = decodeUtf8(bytes, 0);
        ASSERT_EQ(decoded.length, bytes.size()) << std::hex << unsigned(c);
        ASSERT_EQ(decoded.codePoint, c);
    }
}

TEST(Utf8, IllFormedSequencesAreRefused)
{
    struct Row {
        const char* name;
        std::string_view bytes;
    };
    // In the last row the literal is split because a hex escape takes in every hex digit after it:
    // without the split, the A would become part of the escape.
    const Row table[] = {
        {"lone continuation", "\x80"},
        {"overlong two bytes", "\xC0\x80"},
        {"overlong C1", "\xC1\xBF"},
        {"overlong three bytes", "\xE0\x9F\xBF"},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF"},
        {"surrogate", "\xED\xA0\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead F5", "\xF5\x80\x80\x80"},
        {"lead F8", "\xF8\x88\x80\x80\x80"},
        {"truncated at the end", "\xE2\x82"},
        {"ASCII where a continuation belongs", "\xE2" "A\xAC"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // A length of 0 is the sign of refusal; a decoded character has at least one byte, U+0000
        // included.
        EXPECT_EQ(decodeUtf8(row.bytes, 0).length, 0u);
        EXPECT_FALSE(isValidUtf8(row.bytes));
        // The same bytes between good text, so a truncated sequence is now followed by a space and
        // not by the end.
        EXPECT_FALSE(isValidUtf8(std::string("ok ") + std::string(row.bytes) + " ok"));
    }
    // Reading starts where asked, and never past the end of the view.
    EXPECT_EQ(decodeUtf8("a\xE2\x82\xAC", 1).codePoint, U'\u20AC');
    // The view is cut to two of the three bytes. The third is there in memory, but the decoder
    // must not read it.
    EXPECT_EQ(decodeUtf8(std::string_view("\xE2\x82\xAC", 2), 0).length, 0u);
    EXPECT_TRUE(isValidUtf8(""));
    // The length is given because the NUL would otherwise end the literal: a, NUL and a four-byte
    // character make 6.
    EXPECT_TRUE(isValidUtf8(std::string_view("a\0\xF0\x9F\x98\x80", 6)));
}

TEST(Trim, RemovesTheGivenCharactersAtBothEndsOnly)
{
    struct Row {
        std::string_view text;
        std::string_view characters;
        std::string_view expected;
    };
    // Rows with NUL or non-ASCII bytes in the set need care: a NUL is trimmed when the view's
    // length includes it, while a byte such as A0 in the set is ignored, or half of a no-break
    // space would be cut off.
    const Row table[] = {
        {" \t\n\v\f\rvalue with  inner space\r\n ", platform::asciiWhitespace, "value with  inner space"},
        {"  \t ", platform::asciiWhitespace, ""},
        {"", platform::asciiWhitespace, ""},
        {" \t key \t", " \t", "key"},
        {"\nkey\n", " \t", "\nkey\n"},
        {std::string_view("Board\0\0\n", 8), std::string_view(" \t\n\r\0", 5), "Board"},
        // Bytes of a multi-byte sequence are never taken for the ASCII characters.
        {" \xC2\xA0x\xC2\xA0 ", " \xA0", "\xC2\xA0x\xC2\xA0"},
        {"\xFF x \xFF", " \xFF", "\xFF x \xFF"},
    };
    for (const auto& row : table)
        EXPECT_EQ(trimmed(row.text, row.characters), row.expected) << row.text;

    // Here whole code points are tested, so the two-byte no-break space can be trimmed, which the
    // byte set above cannot do.
    const auto nonBreaking = [](char32_t c) { return c == U'\u00A0' || c == U' '; };
    EXPECT_EQ(platform::trimmedIf("\xC2\xA0 x \xC2\xA0", nonBreaking), "x");
    // A sequence cut short at the end stops trimming there.
    EXPECT_EQ(platform::trimmedIf(" x \xC2", nonBreaking), "x \xC2");
}

TEST(AsciiLowercased, LowersOnlyTheAsciiLetters)
{
    EXPECT_EQ(platform::asciiLowercased("en-US"), "en-us");
    EXPECT_EQ(platform::asciiLowercased("DE-ch_X1"), "de-ch_x1");
    EXPECT_EQ(platform::asciiLowercased("ÇALIŞ"), "ÇaliŞ") << "UTF-8 left as it is";
    EXPECT_EQ(platform::asciiLowercased(""), "");
}

// Outside input in a log line: short, quoted, escaped, valid UTF-8 whatever came in.
TEST(QuotedForLog, CutsEscapesAndSaysWhatWasLeftOut)
{
    struct Row {
        std::string text;
        std::size_t maxBytes;
        std::string expected;
    };
    // The limit counts input bytes, before escaping. For ab and a two-byte character with a limit
    // of 3, the character would end at byte 4, so the cut falls after ab and 2 bytes are reported
    // as left out.
    const Row table[] = {
        {"https", 200, "\"https\""},
        {"", 200, "\"\""},
        {"say \"hi\"\\", 200, "\"say \\\"hi\\\"\\\\\""},
        {"a\nb\x1b[2J\x7f", 200, "\"a\\nb\\x1b[2J\\x7f\""},
        {"caf\xC3\xA9 \xFF\xC3", 200, "\"caf\xC3\xA9 \\xff\\xc3\""},
        {std::string(10, 'x'), 4, "\"xxxx\"... (6 more bytes)"},
        // Cut before a code point that would not fit whole.
        {"ab\xC3\xA9", 3, "\"ab\"... (2 more bytes)"},
        {std::string("\0z", 2), 200, "\"\\x00z\""},
    };
    for (const auto& row : table)
        EXPECT_EQ(platform::quotedForLog(row.text, row.maxBytes), row.expected) << row.text;
    // Each FF byte grows to four characters when escaped, so without a default limit this would
    // give forty million.
    const std::string huge = platform::quotedForLog(std::string(10'000'000, '\xFF'));
    EXPECT_LT(huge.size(), 1000u);
    EXPECT_TRUE(platform::isValidUtf8(huge));
}

} // namespace
