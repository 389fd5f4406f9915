#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "DesktopRig.h"
#include "TrayDisplay.h"
#include "tests/nudges/backends/WholeChime.h"
#include "tests/platform/backends/MonitorRecording.h"
#include "tests/support/qt/DesktopTools.h"
#include "tests/support/qt/SpinUntil.h"

namespace nulva::test {
namespace {

constexpr const char* veilTitle = "Nulva veil";

// Whether the curtain stands a good way up every monitor of the grab: its red top edge well
// above the bottom, and its shade below the edge darker than the desktop above it.
bool curtainsOnEveryMonitor(const QImage& grab, const std::vector<QRect>& monitors)
{
    if (grab.isNull())
        return false;
    for (const QRect& monitor : monitors) {
        const int x = monitor.x() + 300;
        int edge = -1;
        for (int y = monitor.top() + 40; y <= monitor.bottom() && edge < 0; ++y) {
            const QColor pixel = grab.pixelColor(x, y);
            if (pixel.red() > 180 && pixel.green() < 110 && pixel.blue() < 110)
                edge = y;
        }
        if (edge < 0 || edge > monitor.bottom() - 100)
            return false;
        if (grab.pixelColor(x, monitor.bottom() - 5).lightness() >= grab.pixelColor(x, edge - 20).lightness())
            return false;
    }
    return true;
}

using platform::Burst;
using platform::MonitorRecording;

// Short slouches after the one the veil is looked at in: several cues in a row, each to be
// heard whole.
constexpr int shortSlouches = 4;

// A recording cut wherever it is silent for longer than 0.3 s: one burst per cue, each from
// the middle of the silence before it to the middle of the silence after.
std::vector<Burst> burstsOf(const std::vector<float>& interleaved)
{
    const std::size_t frames = interleaved.size() / 2;
    const auto gap = static_cast<std::size_t>(0.3 * MonitorRecording::rate);
    const auto loud = [&](std::size_t frame) {
        return std::fabs(interleaved[2 * frame]) > 0.005f || std::fabs(interleaved[2 * frame + 1]) > 0.005f;
    };
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        if (!loud(frame))
            continue;
        if (spans.empty() || frame - spans.back().second > gap)
            spans.emplace_back(frame, frame);
        spans.back().second = frame;
    }
    std::vector<Burst> bursts;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const std::size_t from = i == 0 ? 0 : (spans[i - 1].second + spans[i].first) / 2;
        const std::size_t to = i + 1 == spans.size() ? frames : (spans[i].second + spans[i + 1].first) / 2;
        bursts.push_back(Burst::of(std::vector<float>(interleaved.begin() + std::ptrdiff_t(2 * from),
                                                      interleaved.begin() + std::ptrdiff_t(2 * to))));
    }
    return bursts;
}

// A slouch raises the veil on both monitors, a window per monitor covering it, and sitting up
// lifts it: the windows go. Every slouch plays the chime on the sink, whole.
TEST(VeilOnTheDesktop, aSlouchRaisesTheVeilOnBothMonitorsChimesWholeAndSittingUpLiftsIt)
{
    const std::vector<QRect> monitors = DesktopRig::monitors();
    ASSERT_EQ(monitors.size(), 2u) << "run under the launcher's realdesktop mode";
    const std::string output = DesktopRig::sinkDescription();
    ASSERT_FALSE(output.empty()) << "no null sink";
    DesktopRig rig;
    // The baseline of the output that plays: none borrowed from another, none to learn anew.
    rig.seedOnboardedAndCalibrated(output);
    // Strict and quick: a 10-degree drop held 3 s is a slouch; the veil at its firm speed; the
    // chime at half volume, once a slouch.
    rig.seedDefaults({{"nulva.sensitivity", "custom"},
                      {"nulva.customThreshold", 10.0},
                      {"nulva.customHold", 3.0},
                      {"nulva.veilSpeed", "firm"},
                      {"nulva.slouchSound", true},
                      {"nulva.slouchSoundChoice", "nulvaTone"},
                      {"nulva.slouchSoundVolume", 0.5},
                      {"nulva.slouchSoundRepeat", "once"}});
    const std::filesystem::path sink = rig.data().parent_path() / "sink.raw";
    MonitorRecording recording(DesktopRig::sinkMonitor(), sink);
    ASSERT_TRUE(recording.isRunning());
    ASSERT_TRUE(spinUntil([&] { return recording.frames() > 0; })) << "parec records";

    std::vector<DesktopRig::Hold> holds = {{4}, {10, 30}, {6}};
    for (int i = 0; i < shortSlouches; ++i)
    {
        holds.push_back({4, 28});
        holds.push_back({1.5});
    }
    holds.push_back({30});
    rig.startWearing(rig.replayOf(holds));
    ASSERT_TRUE(rig.waitForLog("state upright")) << rig.primaryLog();

    // The veil comes down over the screens...
    ASSERT_TRUE(rig.waitForLog("veil down")) << rig.primaryLog();
    std::vector<QRect> windows;
    EXPECT_TRUE(spinUntil([&] {
        windows = TrayDisplay::shownWindowsNamed(veilTitle);
        std::sort(windows.begin(), windows.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
        return windows == monitors;
    })) << windows.size() << " veil windows";
    QImage grab;
    EXPECT_TRUE(spinUntil([&] {
        grab = grabRoot(QStringLiteral(NULVA_DESKTOP_ARTEFACTS "/veil-two-monitors.png"));
        return curtainsOnEveryMonitor(grab, monitors);
    })) << "no curtain on one of the monitors";

    // ...and goes up again when the wearer sits up.
    ASSERT_TRUE(rig.waitForLog("veil up")) << rig.primaryLog();
    EXPECT_TRUE(spinUntil([&] { return TrayDisplay::shownWindowsNamed(veilTitle).empty(); })) << "the veil stayed";

    // The last cue played out: a burst, then silence longer than the cut between cues.
    const int slouches = 1 + shortSlouches;
    ASSERT_TRUE(rig.waitForLog("state slouching", slouches)) << rig.primaryLog();
    EXPECT_TRUE(spinUntil([&] {
        const std::size_t frames = recording.frames();
        const auto tail = static_cast<std::size_t>(2.5 * MonitorRecording::rate);
        const Burst last = Burst::of(recording.samples(frames > tail ? frames - tail : 0));
        return last.heard() && double(last.frames - std::size_t(last.last)) > 0.5 * MonitorRecording::rate;
    })) << "the last cue was never heard";
    const ProgramRig::Result ended = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(ended.crashed) << rig.primaryLog();
    EXPECT_EQ(ended.status, 0) << rig.primaryLog();
    recording.stop();

    EXPECT_EQ(rig.logCount("state slouching"), std::size_t(slouches)) << rig.primaryLog();
    EXPECT_EQ(rig.logCount("slouch sound failed"), 0u) << rig.primaryLog();
    const std::vector<Burst> bursts = burstsOf(recording.samples());
    EXPECT_EQ(bursts.size(), std::size_t(slouches));
    for (std::size_t i = 0; i < bursts.size(); ++i)
        EXPECT_TRUE(isWholeChimeAtHalfVolume(bursts[i])) << "cue " << i + 1;
}

} // namespace
} // namespace nulva::test
