#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ProgramRig.h"
#include "tests/support/qt/DesktopTools.h"
#include "tests/support/qt/SpinUntil.h"

namespace nulva::test {
namespace {

using namespace std::chrono_literals;

// The seconds the day files of the history folder count as tracked.
long trackedSeconds(const std::filesystem::path& folder)
{
    long tracked = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        const auto day = nlohmann::json::parse(text.str(), nullptr, false);
        if (!day.is_object() || !day["minutes"].is_object())
            continue;
        for (const auto& [minute, bucket] : day["minutes"].items())
            tracked += bucket.value("upright", 0L) + bucket.value("drifting", 0L) + bucket.value("slouching", 0L);
    }
    return tracked;
}

// How the program is told to end: one signal, or a second one after a pause (a session that
// ends sends SIGTERM and at once SIGHUP).
struct Ending {
    const char* name;
    int first;
    int second = 0;
    int pauseMs = 0;
};

class WholeProgramTest : public testing::TestWithParam<Ending> {};

// The demo wearer through the whole program; every signal a session or a terminal sends ends it
// the ordinary way, a second one during the quit changes nothing, and the minutes not yet saved
// are in the day file. A temporary file a killed run left behind is gone once it started.
TEST_P(WholeProgramTest, RunsTheDemoWearerAndKeepsItsMinutesOnTheSignal)
{
    const Ending ending = GetParam();
    ProgramRig rig;
    rig.seedOnboardedAndCalibrated();
    const std::filesystem::path leftOver = rig.historyFolder() / ".2026-12-12.json.tmp-4194305-7-100";
    std::filesystem::create_directories(rig.historyFolder());
    std::ofstream(leftOver) << "half a day";
    rig.startPrimary();
    ASSERT_TRUE(rig.waitForLog("launched")) << rig.primaryLog();
    ASSERT_TRUE(rig.waitForLog("App UI installed")) << rig.primaryLog();
    ASSERT_TRUE(rig.waitForLog("engine started")) << rig.primaryLog();
    ASSERT_TRUE(rig.waitForLog("state upright")) << rig.primaryLog();
    EXPECT_FALSE(std::filesystem::exists(leftOver));
    // Some ticks of the one-second clock.
    rig.letRun(2500);

    if (ending.second) {
        ::kill(pid_t(rig.primaryPid()), ending.first);
        if (ending.pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ending.pauseMs));
    }
    const auto stopped = rig.stopPrimary(ending.second ? ending.second : ending.first);
    EXPECT_FALSE(stopped.crashed) << rig.primaryLog();
    EXPECT_EQ(stopped.status, 0);
    EXPECT_EQ(rig.logCount("App UI torn down"), 1u) << rig.primaryLog();
    EXPECT_EQ(rig.logCount("engine stopped"), 1u);
    EXPECT_GT(trackedSeconds(rig.historyFolder()), 0) << rig.primaryLog();
}

INSTANTIATE_TEST_SUITE_P(Signals, WholeProgramTest,
                         testing::Values(Ending{"SIGTERM", SIGTERM}, Ending{"SIGINT", SIGINT}, Ending{"SIGHUP", SIGHUP},
                                         Ending{"SIGTERMThenSIGHUPAtOnce", SIGTERM, SIGHUP, 0},
                                         Ending{"SIGTERMThenSIGHUPAfter1ms", SIGTERM, SIGHUP, 1},
                                         Ending{"SIGTERMThenSIGHUPAfter50ms", SIGTERM, SIGHUP, 50}),
                         [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// The X server going away (the end of a session) ends the program at once, from inside Qt:
// the day, the counters and the settings still waiting for their write are written first.
TEST(LostDisplayTest, TheUnsavedMinutesAreKeptWhenTheDisplayGoes)
{
    const char* server = std::getenv("NULVA_TEST_XVFB_PID");
    ASSERT_NE(server, nullptr) << "run under the launcher's desktop mode";
    ProgramRig rig;
    // Qt ends the process from inside, its own objects still held: nothing to learn from leaks.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    rig.setEnvironment("ASAN_OPTIONS", QString::fromUtf8(sanitizer ? sanitizer : "") + ":detect_leaks=0");
    rig.seedOnboardedAndCalibrated();
    rig.startPrimary();
    ASSERT_TRUE(rig.waitForLog("state upright")) << rig.primaryLog();
    rig.letRun(4000);
    // A setting changed just before: its write waits for the second to pass.
    const auto paused = rig.run({"intent", "pause"});
    ASSERT_EQ(paused.status, 0) << paused.err;

    ::kill(pid_t(std::atol(server)), SIGKILL);
    const auto ended = rig.stopPrimary(0);
    EXPECT_FALSE(ended.crashed) << rig.primaryLog();
    EXPECT_EQ(ended.status, 1) << "as Qt ends it";
    EXPECT_EQ(rig.logCount("ending without a quit request: the day and the counters are saved first"), 1u)
        << rig.primaryLog();
    EXPECT_GT(trackedSeconds(rig.historyFolder()), 0) << rig.primaryLog();
    const auto defaults = nlohmann::json::parse(rig.defaultsText(), nullptr, false);
    EXPECT_TRUE(defaults.is_object() && defaults.contains("nulva.pausedUntil")) << rig.defaultsText();
}

// The onboarding window's X id, once it is mapped.
QString onboardingWindow()
{
    QString id;
    spinUntil([&] {
        id = xdotoolOutput({"search", "--onlyvisible", "--name", "Welcome to Nulva"}).section('\n', 0, 0);
        return !id.isEmpty();
    }, 30s);
    return id;
}

std::optional<bool> storedOnboarded(const ProgramRig& rig)
{
    const auto defaults = nlohmann::json::parse(rig.defaultsText(), nullptr, false);
    if (!defaults.is_object() || !defaults.contains("nulva.onboardingCompleted"))
        return std::nullopt;
    return defaults["nulva.onboardingCompleted"].get<bool>();
}

// From an empty config the window shows and waits; the App UI comes only with its Finish,
// here five presses of Return, the last one on Finish.
TEST(WholeProgramFirstLaunchTest, OnboardingShowsWaitsAndFinishesWithReturnFiveTimes)
{
    ProgramRig rig;
    rig.startPrimary();
    ASSERT_TRUE(rig.waitForLog("onboarding window shown")) << rig.primaryLog();
    rig.letRun(500);
    EXPECT_EQ(rig.logCount("App UI installed"), 0u);
    // An intent cannot be served before onboarding: try again later.
    const auto intent = rig.run({"intent", "today"});
    EXPECT_EQ(intent.status, 75) << intent.err;

    const QString window = onboardingWindow();
    ASSERT_FALSE(window.isEmpty()) << rig.primaryLog();
    // The application's icon, for the title bar, the task bar and the window switcher.
    const QList<QSize> icons = windowIconSizes(window);
    EXPECT_TRUE(icons.contains(QSize(16, 16)) && icons.contains(QSize(128, 128))) << icons.size() << " pictures";
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window}));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(xdotool({"key", "--window", window, "Return"}));
        rig.letRun(300);
    }
    ASSERT_TRUE(rig.waitForLog("App UI installed")) << rig.primaryLog();
    EXPECT_EQ(rig.logCount("onboarding completed"), 1u);
    // Settings reach the file within a second of their change.
    EXPECT_TRUE(spinUntil([&] { return storedOnboarded(rig) == std::optional<bool>(true); }, 10s))
        << rig.defaultsText();

    const auto stopped = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(stopped.crashed);
    EXPECT_EQ(stopped.status, 0);
    EXPECT_EQ(rig.logCount("App UI torn down"), 1u) << rig.primaryLog();
}

// A session ending while the window shows quits the ordinary way, and onboarding stays undone.
TEST(WholeProgramFirstLaunchTest, SigtermWhileOnboardingShowsQuitsInOrderUnfinished)
{
    ProgramRig rig;
    rig.startPrimary();
    ASSERT_TRUE(rig.waitForLog("onboarding window shown")) << rig.primaryLog();
    const auto stopped = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(stopped.crashed) << rig.primaryLog();
    EXPECT_EQ(stopped.status, 0);
    EXPECT_EQ(rig.logCount("App UI installed"), 0u);
    EXPECT_EQ(rig.logCount("onboarding completed"), 0u);
    EXPECT_EQ(rig.logCount("onboarding window closed before finishing"), 0u) << "a quit, not a close";
    EXPECT_NE(storedOnboarded(rig), std::optional<bool>(true));
}

} // namespace
} // namespace nulva::test
