/*
 * Checks how the slouching share of an hour is turned into the colour and opacity of a heat cell,
 * and how the worst hour is turned into a sentence. The verdict depends on the interface language,
 * so those checks run under language guards.
 */
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ScopedEnv.h"
#include "tests/ui/InterfaceLanguage.h"
#include "ui/style/HourHeatMath.h"

namespace nulva {
namespace {

TEST(HourHeatMathTest, CellByShare)
{
    using Cell = HourHeatMath::Cell;
    // Each limit belongs to the stronger step: 0.0499 is still fresh and 0.05 already building. A
    // share of 0 is data and gets a colour, while a missing share and NaN both get the bare track.
    const struct {
        std::optional<double> share;
        Cell cell;
    } rows[] = {
        {std::nullopt, {ThemeColor::track, 1.0}},
        {0.0, {ThemeColor::loadFresh, 0.55}},
        {0.0499, {ThemeColor::loadFresh, 0.55}},
        {0.05, {ThemeColor::loadBuilding, 0.75}},
        {0.1499, {ThemeColor::loadBuilding, 0.75}},
        {0.15, {ThemeColor::loadTired, 1.0}},
        {0.2999, {ThemeColor::loadTired, 1.0}},
        {0.30, {ThemeColor::loadSore, 1.0}},
        {1.0, {ThemeColor::loadSore, 1.0}},
        {std::nan(""), {ThemeColor::track, 1.0}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(HourHeatMath::cell(row.share), row.cell) << row.share.value_or(-1);
}

TEST(HourHeatMathTest, VerdictNamesTheHourAndTheNext)
{
    EXPECT_EQ(HourHeatMath::verdictHours(std::nullopt), std::nullopt);
    EXPECT_EQ(HourHeatMath::verdictHours(9), (std::pair{9, 10}));
    // The following hour wraps past midnight, so 23 pairs with 0 and not with 24.
    EXPECT_EQ(HourHeatMath::verdictHours(23), (std::pair{23, 0}));

    nulva::test::ScopedEnv zone("TZ", std::string("Europe/Berlin"));
    {
        InterfaceLanguage language("en");
        // Both hours of the pair appear as labels in the current language, here across midnight.
        EXPECT_EQ(HourHeatMath::verdict(23), "You slouch most between 11\u202fPM and 12\u202fAM.");
        EXPECT_EQ(HourHeatMath::verdict(std::nullopt), "No hour stands out.");
    }
    {
        InterfaceLanguage language("de");
        EXPECT_EQ(HourHeatMath::verdict(14), "Am meisten sackst du zwischen 14 Uhr und 15 Uhr zusammen.");
    }
}

} // namespace
} // namespace nulva
