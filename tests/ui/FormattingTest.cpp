#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ScopedEnv.h"
#include "ui/style/CurrentUILanguage.h"
#include "ui/style/Formatting.h"

namespace nulva {
namespace {

// Sets the interface language for one test and puts English back.
class InterfaceLanguage {
public:
    explicit InterfaceLanguage(const std::string& code) { setCurrentUILanguageCode(code); }
    ~InterfaceLanguage() { setCurrentUILanguageCode("en"); }
};

TEST(FormatPercentTest, WholePercentsInEnglish)
{
    InterfaceLanguage language("en");
    const struct {
        double fraction;
        const char* text;
    } rows[] = {
        {0.8, "80%"},
        {0.0, "0%"},
        {1.0, "100%"},
        {0.42, "42%"},
        {0.004, "0%"},
        {-0.004, "0%"}, // never "-0%"
        {0.999, "100%"},
        {1.3, "130%"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(formatPercent(row.fraction), row.text) << row.fraction;
}

// The today intent rounds its value half away from zero; the text beside it must agree,
// also where ICU's own half-even rounding would not (0.125 → 12).
TEST(FormatPercentTest, HalvesRoundAwayFromZeroLikeTheValueBesideIt)
{
    InterfaceLanguage language("en");
    EXPECT_EQ(formatPercent(0.125), "13%");
    EXPECT_EQ(formatPercent(0.005), "1%");
    for (int good = 0; good <= 400; ++good) {
        const double ratio = good / 400.0;
        const long value = std::lround(ratio * 100);
        EXPECT_EQ(formatPercent(ratio), std::to_string(value) + "%") << ratio;
    }
}

TEST(FormatPercentTest, FollowsTheInterfaceLanguageNotTheSystem)
{
    nulva::test::ScopedEnv lang("LANG", std::string("en_US.UTF-8"));
    {
        InterfaceLanguage language("de");
        EXPECT_EQ(formatPercent(0.8), "80\u00a0%");
    }
    {
        InterfaceLanguage language("fr");
        EXPECT_EQ(formatPercent(0.8), "80\u00a0%");
    }
    {
        InterfaceLanguage language("tr");
        EXPECT_EQ(formatPercent(0.8), "%80");
    }
    EXPECT_EQ(formatPercent(0.8), "80%");
}

TEST(FormatPercentTest, NonFiniteValuesDoNotFail)
{
    InterfaceLanguage language("en");
    EXPECT_FALSE(formatPercent(std::nan("")).empty());
    EXPECT_FALSE(formatPercent(INFINITY).empty());
    EXPECT_FALSE(formatPercent(1e300).empty());
}

TEST(FormatTimeShortTest, ShortTimeInTheInterfaceLanguageAndTheSystemZone)
{
    nulva::test::ScopedEnv zone("TZ", std::string("Europe/Berlin"));
    const platform::Date tenUtc(1796724000.0); // 2026-12-08 10:00 UTC, 11:00 in Berlin
    {
        InterfaceLanguage language("de");
        EXPECT_EQ(formatTimeShort(tenUtc), "11:00");
    }
    {
        InterfaceLanguage language("ja");
        EXPECT_EQ(formatTimeShort(tenUtc), "11:00");
    }
    const std::string english = formatTimeShort(tenUtc);
    EXPECT_NE(english.find("11:00"), std::string::npos) << english;
    EXPECT_NE(english.find("AM"), std::string::npos) << english;

    nulva::test::ScopedEnv tokyo("TZ", std::string("Asia/Tokyo"));
    EXPECT_NE(formatTimeShort(tenUtc).find("7:00"), std::string::npos);
}

} // namespace
} // namespace nulva
