/*
 * Checks the table that maps symbol names to glyphs of the icon font. One test looks up names
 * directly; the other compares each table entry with the code points read from the list installed
 * beside the font, and is skipped where that list is missing.
 */
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/symbols/SymbolTable.h"

namespace platform {
namespace {

// The icon font's own list of names and code points, shipped beside it.
constexpr const char* codePointList = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss";

std::map<std::string, unsigned> readCodePoints()
{
    // If the file cannot be opened the text stays empty, and so does the map, which the caller
    // takes as a reason to skip.
    std::ifstream file(codePointList);
    std::stringstream text;
    text << file.rdbuf();
    const std::string contents = text.str();
    std::map<std::string, unsigned> points;
    // Takes entries such as "some_name": e000, with the digits read as hexadecimal.
    const std::regex entry("\"([a-z0-9_]+)\": ([0-9a-f]{4,5})");
    for (auto it = std::sregex_iterator(contents.begin(), contents.end(), entry); it != std::sregex_iterator(); ++it)
        points[(*it)[1]] = std::stoul((*it)[2], nullptr, 16);
    return points;
}

TEST(SymbolTableTest, EverySymbolHereHasItsGlyph)
{
    for (const char* symbol : {"figure.walk.motion", "airpods.pro", "headphones", "figure.seated.side", "pause.circle",
                               "bell.slash", "chevron.left", "xmark", "arrow.up", "play.rectangle"})
        EXPECT_TRUE(SymbolTable::codePoint(symbol).has_value()) << symbol;
    EXPECT_FALSE(SymbolTable::codePoint("no.such.symbol"));
    EXPECT_FALSE(SymbolTable::codePoint(""));
}

TEST(SymbolTableTest, CodePointsAreTheFontsOwn)
{
    const auto points = readCodePoints();
    if (points.empty())
        GTEST_SKIP() << "no code-point list at " << codePointList;
    for (const SymbolTable::Entry* entry = SymbolTable::begin(); entry != SymbolTable::end(); ++entry) {
        SCOPED_TRACE(std::string(entry->symbol));
        const auto found = points.find(std::string(entry->materialName));
        // Ends the test here, since the next line would otherwise read through the end iterator.
        ASSERT_NE(found, points.end());
        EXPECT_EQ(found->second, unsigned(entry->codePoint));
    }
}

} // namespace
} // namespace platform
