#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ProgramRig.h"
#include "posture/PostureSettings.h"
#include "tests/support/x11/FakeWindowManager.h"

// The whole program on Xvfb (run_env.sh desktop), the test playing the window manager: a call
// program's window in front makes quiet time, and the veil stays down while the head is slouched.

namespace nulva::test {
namespace {

struct QuietCase {
    const char* name;
    // The installed entry: its desktop-file id and its StartupWMClass.
    const char* entryId;
    const char* startupWMClass;
    // The window's WM_CLASS, "instance\0class\0".
    std::string wmClass;
    // Stored by "Add…" beside the built-in list; otherwise the built-in list names the entry.
    bool added;
    bool fullScreen;
};

void PrintTo(const QuietCase& c, std::ostream* out)
{
    *out << c.name;
}

// A head slouched 28 degrees past the seeded upright, for longer than any test runs.
std::filesystem::path slouchedRecording(const std::filesystem::path& folder)
{
    const std::filesystem::path file = folder / "slouched.motion";
    std::ofstream out(file);
    out << "# nulva-motion 1\nt,pitch,roll,yaw\n";
    for (int i = 0; i <= 6000; ++i)
        out << i / 10.0 << ",-32.4,0.5,1.0\n";
    return file;
}

class QuietAppProgramTest : public testing::TestWithParam<QuietCase> {};

TEST_P(QuietAppProgramTest, ItsWindowInFrontMakesQuietTimeAndTheVeilStaysDown)
{
    const QuietCase c = GetParam();
    ProgramRig rig;
    rig.seedOnboardedAndCalibrated();
    // A short hold, so that the slouch comes soon; nothing plays a sound.
    nlohmann::json settings = {{"nulva.sensitivity", "custom"}, {"nulva.customThreshold", 10}, {"nulva.customHold", 3}};
    if (c.added) {
        platform::StringList apps = PostureSettings::defaultQuietApps();
        apps.push_back(c.entryId);
        settings["nulva.quietApps"] = apps;
    }
    rig.seedDefaults(settings);
    std::filesystem::create_directories(rig.data() / "applications");
    std::ofstream(rig.data() / "applications" / (std::string(c.entryId) + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=Caller\nExec=true\nStartupWMClass=" << c.startupWMClass << "\n";

    FakeWindowManager wm;
    ASSERT_TRUE(wm.connected());
    const xcb_window_t call = c.fullScreen ? wm.createFullScreenWindow(4242, c.wmClass)
                                           : wm.createWindow(640, 480, 4242, c.wmClass);
    const xcb_window_t editor = wm.createWindow(640, 480, 4343, std::string("editor\0Editor\0", 14));
    wm.activate(call);

    rig.startPrimary({QString::fromStdString("--motion=replay:" + slouchedRecording(rig.data()).string()),
                      "--log-stderr", "--ui-test"});
    const std::string quiet = std::string("quiet: call \"") + c.startupWMClass + "\"";
    ASSERT_TRUE(rig.waitForLog(quiet, 1, 30000)) << rig.primaryLog();
    ASSERT_TRUE(rig.waitForLog("state slouching")) << rig.primaryLog();
    // Over the threshold the veil would have come down two seconds before the slouch began.
    rig.letRun(2000);
    EXPECT_EQ(rig.logCount("veil down"), 0u) << rig.primaryLog();

    // Another application in front: the nudge that quiet time held back.
    wm.activate(editor);
    EXPECT_TRUE(rig.waitForLog("quiet: none", 1, 30000)) << rig.primaryLog();
    EXPECT_TRUE(rig.waitForLog("veil down", 1, 30000)) << rig.primaryLog();
    EXPECT_EQ(rig.stopPrimary(SIGTERM).status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, QuietAppProgramTest,
    testing::Values(
        QuietCase{"AddedInThePane", "org.example.Caller", "CallerApp", std::string("callerapp\0CallerApp\0", 20), true, false},
        QuietCase{"AddedInThePaneFullScreen", "org.example.Caller", "CallerApp",
                  std::string("callerapp\0CallerApp\0", 20), true, true},
        // Modelled on Webex, whose window is its CiscoCollabHost program's.
        QuietCase{"BuiltIn", "com.cisco.webex", "CiscoCollabHost", std::string("CiscoCollabHost\0CiscoCollabHost\0", 32),
                  false, false}),
    [](const testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace nulva::test
