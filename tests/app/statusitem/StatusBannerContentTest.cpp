/*
 * Checks which banner statusBannerContent picks for a given set of inputs: its symbol, title,
 * body, action, warning flag and progress, or no banner at all. A table drives most of it: in()
 * fills the inputs, none() makes a row that expects nothing, and one loop compares each row field
 * by field. Expected texts are looked up by key in the main bundle, so the table does not depend
 * on the wording. Two further tests cover titles that a plain key cannot express: the quiet time
 * during a call, and the pause.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/statusitem/StatusBannerContent.h"
#include "platform/foundation/Bundle.h"
#include "ui/style/StatusLine.h"

namespace nulva {
namespace {

std::string L(const char* key)
{
    return platform::Bundle::main().localizedString(key);
}

// A fixed moment instead of the real clock, so that a pause ending at now + 3600 is one hour away
// on every run.
constexpr platform::Date now(1796040000.0);
using Auth = MotionAuthorization;
using Calib = CalibrationStatus::Case;
using Action = StatusBannerAction;

// One row of the table. The defaults describe a banner without title check, button, warning or
// progress, so a row that leaves the symbol empty needs nothing but its name and inputs.
struct Case {
    const char* name = "";
    StatusBannerInputs inputs;
    // Empty: no banner.
    std::string symbol;
    // Null skips the title check. The row for a call uses this, because its title holds the
    // application's name and is compared in QuietCallNamesTheApplication.
    const char* title = nullptr;
    // Must be set in each row that has a symbol: the loop looks it up without a null check.
    const char* body = nullptr;
    // Null is a demand here, unlike for the title: the content must then carry no action title.
    const char* actionTitle = nullptr;
    Action action = Action::none;
    bool isWarning = false;
    // Compared as an optional, so an empty value demands that the banner shows no progress, which
    // is not the same as a progress of 0.
    std::optional<double> progress;
};

// Sets only the name and the inputs. The symbol stays empty, and that is what makes the loop
// expect no banner.
Case none(const char* name, StatusBannerInputs inputs)
{
    Case c;
    c.name = name;
    c.inputs = std::move(inputs);
    return c;
}

// The defaults are authorized access, no request running, an idle calibrator and no quiet reason,
// so a row spells out only what departs from them. The arguments are positional: a row that needs
// a quiet reason has to repeat the ones before it.
StatusBannerInputs in(PostureState state, Auth authorization = Auth::authorized, bool requesting = false,
                      Calib calibrator = Calib::idle, double progress = 0,
                      std::optional<MeetingMonitor::Reason> quiet = std::nullopt)
{
    StatusBannerInputs inputs;
    inputs.state = state;
    inputs.authorization = authorization;
    inputs.isRequestingAccess = requesting;
    inputs.calibrator = calibrator;
    inputs.learningProgress = progress;
    inputs.quietReason = std::move(quiet);
    inputs.now = now;
    return inputs;
}

TEST(StatusBannerContentTest, PerStateAndQuietTime)
{
    const auto call = MeetingMonitor::Reason::call("Zoom");
    const auto fullScreen = MeetingMonitor::Reason::fullScreen();
    const Case cases[] = {
        {"permission denied opens Nulva's permissions", in(PostureState::needsPermission, Auth::denied),
         "figure.walk.motion", "status.needsPermission", "popover.needsPermission.body", "permissions.openSettings",
         Action::openSettings, true, {}},
        {"permission restricted", in(PostureState::needsPermission, Auth::restricted), "figure.walk.motion",
         "status.needsPermission", "popover.needsPermission.body", "permissions.openSettings", Action::openSettings,
         true, {}},
        {"permission not asked yet", in(PostureState::needsPermission, Auth::notDetermined), "figure.walk.motion",
         "status.needsPermission", "popover.needsPermission.ask", "permissions.action.allow", Action::requestAccess,
         true, {}},
        {"permission being asked: no action", in(PostureState::needsPermission, Auth::notDetermined, true),
         "figure.walk.motion", "status.needsPermission", "popover.needsPermission.ask", "permissions.action.allow",
         Action::none, true, {}},
        {"no headphones", in(PostureState::notConnected), "airpods.pro", "banner.airpods.title",
         "popover.notConnected.body", nullptr, Action::none, true, {}},
        {"no headphones, not asked yet", in(PostureState::notConnected, Auth::notDetermined), "airpods.pro",
         "banner.airpods.title", "popover.notConnected.ask", "permissions.action.allow", Action::requestAccess, true,
         {}},
        {"no headphones, being asked", in(PostureState::notConnected, Auth::notDetermined, true), "airpods.pro",
         "banner.airpods.title", "popover.notConnected.ask", "permissions.action.allow", Action::none, true, {}},
        {"unsupported headphones", in(PostureState::unsupportedHeadphones), "headphones", "status.unsupported",
         "popover.unsupported.body", nullptr, Action::none, true, {}},
        {"learning", in(PostureState::learning, Auth::authorized, false, Calib::idle, 0.42), "figure.seated.side",
         "status.learning", "popover.learning.body", "popover.calibrate", Action::calibrate, false, 0.42},
        {"learning progress past the end", in(PostureState::learning, Auth::authorized, false, Calib::idle, 1.7),
         "figure.seated.side", "status.learning", "popover.learning.body", "popover.calibrate", Action::calibrate,
         false, 1.0},
        {"learning progress not a number",
         in(PostureState::learning, Auth::authorized, false, Calib::idle, std::numeric_limits<double>::quiet_NaN()),
         "figure.seated.side", "status.learning", "popover.learning.body", "popover.calibrate", Action::calibrate,
         false, std::nullopt},
        none("learning while capturing", in(PostureState::learning, Auth::authorized, false, Calib::capturing, 0.5)),
        none("learning after a failed capture", in(PostureState::learning, Auth::authorized, false, Calib::failed)),
        none("learning after a capture", in(PostureState::learning, Auth::authorized, false, Calib::succeeded)),
        none("away", in(PostureState::away)),
        none("away during a call", in(PostureState::away, Auth::authorized, false, Calib::idle, 0, call)),
        none("exercising during a call", in(PostureState::exercising, Auth::authorized, false, Calib::idle, 0, call)),
        none("upright", in(PostureState::upright)),
        none("drifting", in(PostureState::drifting)),
        none("slouching", in(PostureState::slouching)),
        {"slouching during a call", in(PostureState::slouching, Auth::authorized, false, Calib::idle, 0, call),
         "bell.slash", nullptr, "banner.quiet.body", nullptr, Action::none, false, {}},
        {"upright in full screen", in(PostureState::upright, Auth::authorized, false, Calib::idle, 0, fullScreen),
         "bell.slash", "banner.quiet.fullScreen", "banner.quiet.body", nullptr, Action::none, false, {}},
        {"drifting in full screen", in(PostureState::drifting, Auth::authorized, false, Calib::idle, 0, fullScreen),
         "bell.slash", "banner.quiet.fullScreen", "banner.quiet.body", nullptr, Action::none, false, {}},
        {"the state's own banner comes before the quiet time",
         in(PostureState::notConnected, Auth::authorized, false, Calib::idle, 0, call), "airpods.pro",
         "banner.airpods.title", "popover.notConnected.body", nullptr, Action::none, true, {}},
    };
    // The rows are independent, since each carries its own inputs. SCOPED_TRACE adds the row's
    // name to a failure, which would otherwise point only at the shared line in the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<StatusBannerContent> content = statusBannerContent(c.inputs);
        if (c.symbol.empty()) {
            EXPECT_FALSE(content.has_value());
            continue;
        }
        // Ends the whole test, not just this row, because the lines below dereference the content.
        ASSERT_TRUE(content.has_value());
        EXPECT_EQ(content->symbol, c.symbol);
        if (c.title) {
            EXPECT_EQ(content->title, L(c.title));
        }
        EXPECT_EQ(content->body, L(c.body));
        if (c.actionTitle) {
            EXPECT_EQ(content->actionTitle, L(c.actionTitle));
        } else {
            EXPECT_FALSE(content->actionTitle.has_value());
        }
        EXPECT_EQ(content->action, c.action);
        // The button follows the action and not its title. While access is being asked for, the
        // banner keeps the title "permissions.action.allow" but has Action::none, so hasButton()
        // must be false.
        EXPECT_EQ(content->hasButton(), c.action != Action::none);
        EXPECT_EQ(content->isWarning, c.isWarning);
        // Exact equality works because the odd inputs are normalised first: 0.42 stays 0.42, 1.7
        // is cut to 1.0, and NaN becomes no progress. A NaN passed through would fail here, as it
        // never equals anything.
        EXPECT_EQ(content->progress, c.progress);
    }
}

// Covers the title that the table leaves out. The second check does not lean on the format text:
// it fails if the name is lost even when both sides were formatted alike.
TEST(StatusBannerContentTest, QuietCallNamesTheApplication)
{
    const auto content = statusBannerContent(
        in(PostureState::slouching, Auth::authorized, false, Calib::idle, 0, MeetingMonitor::Reason::call("Zoom")));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->title, platform::Bundle::main().localizedFormat("banner.quiet.call %@", {std::string("Zoom")}));
    EXPECT_NE(content->title.find("Zoom"), std::string::npos);
}

// The paused banner must word its title exactly as statusLine does for the same end, with and
// without one, so the two places cannot drift apart.
TEST(StatusBannerContentTest, PausedTitleIsTheStatusLine)
{
    StatusBannerInputs inputs = in(PostureState::paused);
    const struct {
        const char* name;
        std::optional<platform::Date> until;
    } cases[] = {{"without an end", std::nullopt}, {"until an hour from now", now + 3600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        inputs.pausedUntil = c.until;
        const auto content = statusBannerContent(inputs);
        ASSERT_TRUE(content);
        EXPECT_EQ(content->symbol, "pause.circle");
        EXPECT_EQ(content->title, statusLine(PostureState::paused, std::nullopt, std::nullopt, now, c.until));
        EXPECT_EQ(content->body, L("popover.paused.body"));
        EXPECT_EQ(content->actionTitle, L("popover.resume"));
        EXPECT_EQ(content->action, Action::resume);
        EXPECT_FALSE(content->isWarning);
        EXPECT_FALSE(content->progress);
    }
    // The inputs still hold the last row's end, an hour from now, so this title has to say more
    // than the plain paused text. Without this check the loop would also pass if statusLine
    // ignored the end.
    EXPECT_NE(statusBannerContent(inputs)->title, L("status.paused"));
}

} // namespace
} // namespace nulva
