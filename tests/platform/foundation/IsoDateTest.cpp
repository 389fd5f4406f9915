#include <cmath>

#include <gtest/gtest.h>

#include "platform/foundation/IsoDate.h"

namespace platform {
namespace {

// 2026-12-08T09:05:00Z
constexpr double morning = 1796720700.0;

TEST(IsoDateTest, FormatsUtcWholeSecondsAndParsesTheSameForm)
{
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "1970-01-01T00:00:00Z"},
        {morning, "2026-12-08T09:05:00Z"},
        {morning + 0.999, "2026-12-08T09:05:00Z"}, // a fraction is cut off
        {-0.5, "1969-12-31T23:59:59Z"},           // towards the past, not towards zero
        {1835481599.0, "2028-02-29T23:59:59Z"},
        {-62167219200.0, "0000-01-01T00:00:00Z"},
        {253402300799.0, "9999-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsoDate::format(Date(c.seconds)).value_or("none"), c.text) << c.seconds;
        const auto parsed = IsoDate::parse(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->timeIntervalSince1970(), std::floor(c.seconds)) << c.text;
    }
}

TEST(IsoDateTest, ParsingAcceptsOnlyRfc3339WithoutFractions)
{
    // Numeric offsets are RFC 3339 too and are taken.
    EXPECT_EQ(IsoDate::parse("2026-12-08T10:05:00+01:00"), Date(morning));
    EXPECT_EQ(IsoDate::parse("2026-12-08T04:35:00-04:30"), Date(morning));

    const char* refused[] = {
        "2026-12-08T09:05:00.5Z",    // fraction
        "2026-12-08T09:05:00",       // no zone
        "2026-12-08 09:05:00Z",      // space
        "2026-12-08t09:05:00z",      // lower case
        "2026-12-08T09:05Z",         // no seconds
        "2026-02-29T00:00:00Z",      // not a leap year
        "2026-13-01T00:00:00Z",
        "2026-12-00T00:00:00Z",
        "2026-12-08T24:00:00Z",
        "2026-12-08T09:60:00Z",
        "2026-12-08T09:05:60Z",      // no leap seconds
        "2026-12-08T09:05:00+24:00",
        "2026-12-08T09:05:00+0100",
        "+2026-12-08T09:05:00Z",
        "0000-01-01T00:00:00+00:01", // before year 0 in UTC: could not be written back
        "9999-12-31T23:59:59-00:01",
        "\xef\xbc\x92""026-12-08T09:05:00Z",
        "",
    };
    for (const char* text : refused)
        EXPECT_FALSE(IsoDate::parse(text)) << text;
}

} // namespace
} // namespace platform
