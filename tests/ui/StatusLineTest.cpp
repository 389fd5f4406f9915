/*
 * Checks the text statusLine picks for each posture state, with every time given relative to a
 * fixed now, so the real clock plays no part. The fixture swaps the main bundle for one without
 * strings, so expected texts are lookup keys, followed by a number or a time where the state shows
 * one. The last test installs a second bundle with a real strings file to see the translated
 * format filled in. The main bundle is shared state reached through a pointer, so each swap is
 * undone before the bundle it points to is destroyed.
 */
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "ui/style/Formatting.h"
#include "ui/style/StatusLine.h"

namespace nulva {
namespace {

// An empty resource folder: every lookup gives its key, so the line shows which key and
// which number were chosen.
class StatusLineTest : public ::testing::Test {
protected:
    // m_bundle dies with the fixture, so the earlier pointer has to go back first.
    void TearDown() override { platform::Bundle::setMain(m_previous); }

    platform::Bundle m_bundle{std::filesystem::path(::testing::TempDir()) / "nulva-statusline-empty"};
    // Must stay declared after m_bundle: members are initialised in declaration order, and the
    // swap hands out that member's address.
    platform::Bundle* m_previous = platform::Bundle::setMain(&m_bundle);
};

// Offsets from this instant are in seconds: now - 60 is one minute ago.
constexpr platform::Date now(1796040000.0);
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST_F(StatusLineTest, PerState)
{
    struct Case {
        PostureState state;
        std::optional<double> drop;
        // Start of the current posture; the slouching minutes are counted from here to now.
        std::optional<platform::Date> since;
        std::string expected;
    };
    // The upright row carries a drop and a start time on purpose: neither may reach the text. For
    // slouching, 179.9 s is 2.998 minutes and shows 2, while a start in the future or a non-finite
    // one drops the minutes altogether.
    const Case cases[] = {
        {PostureState::needsPermission, std::nullopt, std::nullopt, "status.needsPermission"},
        {PostureState::notConnected, std::nullopt, std::nullopt, "status.notConnected"},
        {PostureState::unsupportedHeadphones, std::nullopt, std::nullopt, "status.unsupported"},
        {PostureState::learning, std::nullopt, std::nullopt, "status.learning"},
        {PostureState::away, std::nullopt, std::nullopt, "status.away"},
        {PostureState::paused, std::nullopt, std::nullopt, "status.paused"},
        {PostureState::upright, 30.0, now - 600, "status.upright"},
        {PostureState::exercising, std::nullopt, std::nullopt, "status.exercising"},
        // Drifting: halves away from zero; absent or non-finite drops read 0.
        {PostureState::drifting, 12.5, std::nullopt, "status.drifting 13"},
        {PostureState::drifting, 12.49, std::nullopt, "status.drifting 12"},
        {PostureState::drifting, -2.5, std::nullopt, "status.drifting -3"},
        {PostureState::drifting, std::nullopt, std::nullopt, "status.drifting 0"},
        {PostureState::drifting, nan, std::nullopt, "status.drifting 0"},
        {PostureState::drifting, infinity, std::nullopt, "status.drifting 0"},
        // Slouching: whole minutes, shown from the first one.
        {PostureState::slouching, 20.0, std::nullopt, "status.slouching"},
        {PostureState::slouching, 20.0, now - 59, "status.slouching"},
        {PostureState::slouching, 20.0, now - 60, "status.slouchingFor 1"},
        {PostureState::slouching, 20.0, now - 179.9, "status.slouchingFor 2"},
        {PostureState::slouching, 20.0, now + 120, "status.slouching"},
        {PostureState::slouching, 20.0, platform::Date(nan), "status.slouching"},
        {PostureState::slouching, 20.0, platform::Date(-infinity), "status.slouching"},
    };
    // The pause end is absent in all rows. The -1 only marks an absent drop in the failure
    // message.
    for (const Case& c : cases)
        EXPECT_EQ(statusLine(c.state, c.drop, c.since, now, std::nullopt), c.expected)
            << "state " << int(c.state) << " drop " << c.drop.value_or(-1);
}

TEST_F(StatusLineTest, PausedShowsTheEndAsAShortTime)
{
    const platform::Date end = now + 1800;
    // The expected time comes from the same formatter, so the check holds whatever short time
    // format is in use.
    EXPECT_EQ(statusLine(PostureState::paused, std::nullopt, std::nullopt, now, end),
              "status.pausedUntil " + formatTimeShort(end));
    // A non-finite end counts as no end, so the plain paused text is used.
    EXPECT_EQ(statusLine(PostureState::paused, std::nullopt, std::nullopt, now, platform::Date(nan)), "status.paused");
}

TEST_F(StatusLineTest, OnlyPausedReadsThePauseEnd)
{
    EXPECT_EQ(statusLine(PostureState::upright, std::nullopt, std::nullopt, now, now + 60), "status.upright");
}

TEST_F(StatusLineTest, UsesTheTranslatedFormat)
{
    const auto folder = std::filesystem::path(::testing::TempDir()) / "nulva-statusline-strings";
    std::filesystem::create_directories(folder / "strings");
    // Written before the bundle is built, and asserted while the fixture's bundle is still main,
    // so stopping here leaves nothing to undo.
    ASSERT_TRUE(platform::writeFileAtomically(
        folder / "strings" / "en.json",
        R"({"status.slouchingFor %lld": "Slouching for %lld min", "status.upright": "Sitting well"})")
                    .ok);
    platform::Bundle bundle(folder);
    platform::Bundle::setMain(&bundle);
    // 300 s make 5 whole minutes, which replace the %lld of the stored format.
    EXPECT_EQ(statusLine(PostureState::slouching, 20.0, now - 300, now, std::nullopt), "Slouching for 5 min");
    EXPECT_EQ(statusLine(PostureState::upright, std::nullopt, std::nullopt, now, std::nullopt), "Sitting well");
    // Needed before the local bundle goes out of scope; the checks above are EXPECTs, so a failure
    // still gets here.
    platform::Bundle::setMain(&m_bundle);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace nulva
