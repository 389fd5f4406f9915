/*
 * Checks whyNoDisplay, which takes a platform name, a DISPLAY value, a Wayland display name and a
 * function that tries a display, and returns either nothing or one line of explanation. The
 * function handed in here merely returns an XCB error code, so the outcome of a connection is
 * chosen by each case and no X server is needed. The first test settles for which platforms the
 * connection is tried, the second what the line says.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include "platform/appkit/qt/DisplayCheck.h"

namespace {

using platform::DisplayEnvironment;
using platform::whyNoDisplay;

// Which platform is judged: X11 alone (Qt's choice when none is named) is; a platform of the
// user's, or a list Qt can fall back along, is Qt's to start.
TEST(DisplayCheckTest, OnlyX11AloneIsJudged)
{
    struct Case {
        std::optional<std::string> platform;
        bool judged;
    };
    // Options after a colon do not change the platform, and a list counts as X11 alone when its
    // entries are all xcb. One other entry, as in "xcb;offscreen", is enough to leave it unjudged.
    const Case cases[] = {
        {std::nullopt, true},     {"", true},           {"xcb", true},         {"xcb:nograb", true},
        {"xcb;xcb", true},        {"offscreen", false}, {"xcb;offscreen", false}, {"wayland", false},
        {"minimal:enable_fonts", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform.value_or("(unset)"));
        int asked = 0;
        const auto why = whyNoDisplay(DisplayEnvironment{c.platform, ":5", std::nullopt}, [&asked](const std::string&) {
            ++asked;
            return XCB_CONN_ERROR;
        });
        EXPECT_EQ(why.has_value(), c.judged);
        // An unjudged platform must not even cause a connection attempt; a judged one causes
        // exactly one.
        EXPECT_EQ(asked, c.judged ? 1 : 0);
    }
}

TEST(DisplayCheckTest, TheLineNamesTheDisplayAndWhatIsNeeded)
{
    struct Case {
        const char* name;
        DisplayEnvironment environment;
        int error;
        std::optional<std::string> said;
    };
    // An escape sequence and 5000 letters: the line must show the escape byte as the visible
    // characters \x1b and stay under 300 characters, so the name has to be cut.
    const std::string hostile = "\x1b[2J" + std::string(5000, 'x') + ":0";
    const Case cases[] = {
        {"it connects", {std::nullopt, ":0", std::nullopt}, 0, std::nullopt},
        {"unset", {std::nullopt, std::nullopt, std::nullopt}, 0, "no display: DISPLAY is not set"},
        {"empty", {std::nullopt, "", std::nullopt}, 0, "no display: DISPLAY is not set"},
        {"Wayland alone", {std::nullopt, std::nullopt, "wayland-0"}, 0, "a Wayland display alone is not enough"},
        {"nobody there", {std::nullopt, ":79", std::nullopt}, XCB_CONN_ERROR, "cannot open the display \":79\""},
        {"no display name", {std::nullopt, "nonsense", std::nullopt}, XCB_CONN_CLOSED_PARSE_ERR, "not a display name"},
        {"no such screen", {std::nullopt, ":0.7", std::nullopt}, XCB_CONN_CLOSED_INVALID_SCREEN, "no such screen"},
        {"a hostile name", {std::nullopt, hostile, std::nullopt}, XCB_CONN_CLOSED_PARSE_ERR, "\"\\x1b[2Jxxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto why = whyNoDisplay(c.environment, [&c](const std::string&) { return c.error; });
        ASSERT_EQ(why.has_value(), c.said.has_value()) << why.value_or("");
        if (!why)
            continue;
        EXPECT_NE(why->find(*c.said), std::string::npos) << *why;
        EXPECT_NE(why->find("an X11 display is needed"), std::string::npos) << *why;
        EXPECT_EQ(why->find('\n'), std::string::npos) << *why;
        EXPECT_LT(why->size(), 300u) << *why;
    }
}

} // namespace
