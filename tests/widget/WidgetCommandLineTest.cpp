/*
 * Feeds option lists to the widget's command line parser, which returns either the parsed options
 * or an error text. The first test reads the fields of accepted lines; the second only asks that
 * each bad line ends in an error, without fixing its wording.
 */
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/IsoDate.h"
#include "widget/WidgetCommandLine.h"

namespace nulva {
namespace {

// Takes the list by value so that the tests can pass braced lists directly.
std::variant<WidgetCommandLine, std::string> parse(std::vector<std::string> options)
{
    return WidgetCommandLine::parse(options);
}

TEST(WidgetCommandLineTest, WindowAndRenderOptions)
{
    // std::get throws if the parser returned an error text, which fails the test. The value may
    // follow as the next argument or after an equals sign.
    const auto window = std::get<WidgetCommandLine>(parse({"--family", "medium", "--appearance=dark"}));
    EXPECT_EQ(window.family, WidgetFamily::systemMedium);
    EXPECT_EQ(window.appearance, WidgetAppearance::dark);
    EXPECT_FALSE(window.render);
    // Without the option the appearance is left empty, not set to a default.
    EXPECT_FALSE(std::get<WidgetCommandLine>(parse({})).appearance);

    const auto render = std::get<WidgetCommandLine>(parse({"--render", "small", "out.png", "--snapshot", "s.json",
                                                           "--now", "2026-03-05T14:30:00+01:00", "--scale", "2",
                                                           "--preview", "--appearance", "light"}));
    ASSERT_TRUE(render.render);
    EXPECT_EQ(render.render->family, WidgetFamily::systemSmall);
    EXPECT_EQ(render.render->file, "out.png");
    EXPECT_EQ(render.render->snapshot, "s.json");
    // The same instant written in another zone: 14:30 at +01:00 is 13:30 UTC.
    EXPECT_EQ(render.render->now, platform::IsoDate::parse("2026-03-05T13:30:00Z"));
    EXPECT_EQ(render.render->scale, 2);
    EXPECT_TRUE(render.render->preview);
    EXPECT_EQ(render.appearance, WidgetAppearance::light);
    EXPECT_TRUE(std::get<WidgetCommandLine>(parse({"--help"})).help);
}

TEST(WidgetCommandLineTest, BadArgumentsAreTold)
{
    // The rows cover missing, unknown and out-of-range values, trailing characters as in "2x", a
    // value given to a plain flag, and a stray word. An option may come only once, and --help and
    // -h count as the same one. --now and --preview need --render, while --family may not stand
    // beside it.
    const std::vector<std::vector<std::string>> rows = {
        {"--family"},
        {"--family", "large"},
        {"--appearance", "auto"},
        {"--render", "medium"},
        {"--render", "medium", "--now"},
        {"--render", "huge", "x.png"},
        {"--render", "small", "a.png", "--render", "small", "b.png"},
        {"--render", "small", "a.png", "--family", "medium"},
        {"--render", "small", "a.png", "--scale", "0"},
        {"--render", "small", "a.png", "--scale", "9"},
        {"--render", "small", "a.png", "--scale", "2x"},
        {"--render", "small", "a.png", "--now", "2026-03-05T14:30:00.5Z"},
        {"--render", "small", "a.png", "--now", "yesterday"},
        {"--render", "small", "a.png", "--snapshot", ""},
        {"--now", "2026-03-05T14:30:00Z"},
        {"--preview"},
        {"--log-stderr=1"},
        {"window"},
        {"--family", "small", "--family", "medium"},
        {"--appearance", "light", "--appearance=dark"},
        {"--log-stderr", "--log-stderr"},
        {"--help", "-h"},
        {"--render", "small", "a.png", "--preview", "--preview"},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(std::holds_alternative<std::string>(parse(row))) << testing::PrintToString(row);
}

} // namespace
} // namespace nulva
