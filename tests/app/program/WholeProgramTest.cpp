#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ProgramRig.h"

namespace nulva::test {
namespace {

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

class WholeProgramTest : public testing::TestWithParam<int> {};

// The demo wearer through the whole program; the signal ends it the ordinary way, keeping
// the minutes not yet saved.
TEST_P(WholeProgramTest, RunsTheDemoWearerAndKeepsItsMinutesOnTheSignal)
{
    ProgramRig rig;
    rig.seedOnboardedAndCalibrated();
    rig.startPrimary();
    ASSERT_TRUE(rig.waitForLog("launched")) << rig.primaryLog();
    ASSERT_TRUE(rig.waitForLog("App UI installed")) << rig.primaryLog();
    ASSERT_TRUE(rig.waitForLog("engine started")) << rig.primaryLog();
    ASSERT_TRUE(rig.waitForLog("state upright")) << rig.primaryLog();
    // Some ticks of the one-second clock.
    rig.letRun(4000);

    const auto stopped = rig.stopPrimary(GetParam());
    EXPECT_FALSE(stopped.crashed) << rig.primaryLog();
    EXPECT_EQ(stopped.status, 0);
    EXPECT_EQ(rig.logCount("App UI torn down"), 1u) << rig.primaryLog();
    EXPECT_EQ(rig.logCount("engine stopped"), 1u);
    EXPECT_GT(trackedSeconds(rig.historyFolder()), 0) << rig.primaryLog();
}

INSTANTIATE_TEST_SUITE_P(Signals, WholeProgramTest, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? std::string("SIGTERM") : std::string("SIGINT");
                         });

TEST(WholeProgramFirstLaunchTest, FromAnEmptyConfigOnboardingIsMarkedAndTheUIInstalled)
{
    ProgramRig rig;
    rig.startPrimary();
    ASSERT_TRUE(rig.waitForLog("App UI installed")) << rig.primaryLog();
    EXPECT_EQ(rig.logCount("onboarding window not in this build; onboarding marked complete"), 1u);

    const auto stopped = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(stopped.crashed);
    EXPECT_EQ(stopped.status, 0);
    EXPECT_EQ(rig.logCount("App UI torn down"), 1u) << rig.primaryLog();
    const auto defaults = nlohmann::json::parse(rig.defaultsText(), nullptr, false);
    EXPECT_EQ(defaults.value("nulva.onboardingCompleted", false), true);
}

} // namespace
} // namespace nulva::test
