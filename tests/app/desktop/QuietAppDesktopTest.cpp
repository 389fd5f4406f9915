#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "DesktopRig.h"
#include "posture/PostureSettings.h"
#include "tests/support/x11/FakeWindowManager.h"

namespace nulva::test {
namespace {

// An installed desktop entry whose windows are of class startupWMClass.
void installEntry(const DesktopRig& rig, const std::string& id, const std::string& startupWMClass)
{
    std::filesystem::create_directories(rig.data() / "applications");
    std::ofstream(rig.data() / "applications" / (id + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=" << id << "\nExec=true\nStartupWMClass=" << startupWMClass << "\n";
}

// WM_CLASS as X11 keeps it: "instance\0class\0".
std::string wmClassOf(const std::string& instance, const std::string& windowClass)
{
    return instance + '\0' + windowClass + '\0';
}

// The quiet list by the windows in front, in one run over a head slouched throughout: a call
// program's window in front makes quiet time, matched by the StartupWMClass of the entry its
// stored id names (one added in the pane, windowed and full screen, and one of the built-in
// list); meanwhile no veil comes down, one that stands lifts, and another application in front
// brings it back. The session has no window manager: the test plays its part, as the EWMH
// root properties tell the front window.
TEST(QuietAppsOnTheDesktop, aListedProgramsWindowInFrontMakesQuietTime)
{
    const std::vector<QRect> monitors = DesktopRig::monitors();
    ASSERT_EQ(monitors.size(), 2u) << "run under the launcher's realdesktop mode";
    DesktopRig rig;
    rig.seedOnboardedAndCalibrated(DesktopRig::sinkDescription());
    platform::StringList quietApps = PostureSettings::defaultQuietApps();
    quietApps.push_back("org.example.Caller");
    // A short hold, so that the slouch comes soon; "Add…" stored the entry beside the built-in list.
    rig.seedDefaults({{"nulva.sensitivity", "custom"},
                      {"nulva.customThreshold", 10.0},
                      {"nulva.customHold", 3.0},
                      {"nulva.quietApps", quietApps}});
    installEntry(rig, "org.example.Caller", "CallerApp");
    // Modelled on Webex, whose window is its CiscoCollabHost program's.
    installEntry(rig, "com.cisco.webex", "CiscoCollabHost");

    FakeWindowManager wm;
    ASSERT_TRUE(wm.connected());
    const xcb_window_t caller = wm.createWindow(640, 480, 4242, wmClassOf("callerapp", "CallerApp"));
    const xcb_window_t callerFullScreen = wm.createWindow(std::uint16_t(monitors[0].width()),
                                                          std::uint16_t(monitors[0].height()), 4243,
                                                          wmClassOf("callerapp", "CallerApp"));
    wm.setAtoms(callerFullScreen, "_NET_WM_STATE", {"_NET_WM_STATE_FULLSCREEN"});
    const xcb_window_t webex = wm.createWindow(640, 480, 4244, wmClassOf("CiscoCollabHost", "CiscoCollabHost"));
    const xcb_window_t editor = wm.createWindow(640, 480, 4343, wmClassOf("editor", "Editor"));
    wm.activate(caller);

    rig.startWearing(rig.replayOf({{600, 28}}));
    ASSERT_TRUE(rig.waitForLog("quiet: call \"CallerApp\"")) << rig.primaryLog();
    ASSERT_TRUE(rig.waitForLog("state slouching")) << rig.primaryLog();
    // Over the threshold the veil would have come down two seconds before the slouch began.
    rig.letRun(2000);
    EXPECT_EQ(rig.logCount("veil down"), 0u) << rig.primaryLog();

    // Another application in front: the nudge that quiet time held back.
    wm.activate(editor);
    EXPECT_TRUE(rig.waitForLog("quiet: none")) << rig.primaryLog();
    ASSERT_TRUE(rig.waitForLog("veil down")) << rig.primaryLog();

    // A call program's window coming to the front, full screen, lifts the standing veil...
    wm.activate(callerFullScreen);
    EXPECT_TRUE(rig.waitForLog("quiet: call \"CallerApp\"", 2)) << rig.primaryLog();
    EXPECT_TRUE(rig.waitForLog("veil up")) << rig.primaryLog();
    wm.activate(editor);
    EXPECT_TRUE(rig.waitForLog("quiet: none", 2)) << rig.primaryLog();
    ASSERT_TRUE(rig.waitForLog("veil down", 2)) << rig.primaryLog();

    // ...and so does one of a call program on the built-in list.
    wm.activate(webex);
    EXPECT_TRUE(rig.waitForLog("quiet: call \"CiscoCollabHost\"")) << rig.primaryLog();
    EXPECT_TRUE(rig.waitForLog("veil up", 2)) << rig.primaryLog();

    const ProgramRig::Result ended = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(ended.crashed) << rig.primaryLog();
    EXPECT_EQ(ended.status, 0) << rig.primaryLog();
}

} // namespace
} // namespace nulva::test
