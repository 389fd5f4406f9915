// The settings window's Play over the program's own slouch sound and Qt's run loop, on a private
// PulseAudio server (the launcher's pulseaudio mode, Qt offscreen): a null sink's monitor records
// the whole chime for every press, ten in a row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QTest>

#include "SettingsWindowFixture.h"
#include "nudges/SlouchSound.h"
#include "nudges/TonePlayer.h"
#include "nudges/VoiceCoach.h"
#include "platform/audio/PulseAudioPlayback.h"
#include "posture/PostureEngine.h"
#include "posture/PostureSettings.h"
#include "tests/nudges/backends/WholeChime.h"
#include "tests/platform/backends/MonitorRecording.h"
#include "tests/support/TempFolder.h"
#include "tests/support/qt/SpinUntil.h"
#include "windows/views/SettingsRootView.h"
#include "windows/views/SettingsWindow.h"

namespace nulva {
namespace {

// The tone player inside the program's slouch sound, made while the fixture builds the services.
TonePlayer* g_settingsChimeTone = nullptr;

class SettingsChime : public test::SettingsWindowFixture {
protected:
    SettingsChime()
        : SettingsWindowFixture([](NulvaEnvironment::Backends& backends) {
            backends.makeSound = [](PostureEngine& engine, PostureSettings& settings, MeetingMonitor& meeting) {
                auto tone = std::make_unique<TonePlayer>(std::make_shared<platform::PulseAudioPlayback>());
                g_settingsChimeTone = tone.get();
                return std::make_unique<SlouchSound>(engine.state(), settings, meeting, std::move(tone),
                                                     []() -> VoiceCoach& { return VoiceCoach::shared(); });
            };
        })
    {
    }
    ~SettingsChime() override { g_settingsChimeTone = nullptr; }
};

TEST_F(SettingsChime, PlayIsHeardWholeTenTimesInARow)
{
    if (!std::getenv("NULVA_PRIVATE_PULSEAUDIO"))
        GTEST_SKIP() << "run by the launcher's pulseaudio mode, never on the desktop's own server";
    ASSERT_TRUE(g_settingsChimeTone);
    ASSERT_EQ(std::system("pactl load-module module-null-sink sink_name=chime format=float32le rate=44100 channels=2 "
                          ">/dev/null && pactl set-default-sink chime"),
              0);
    PostureSettings& settings = environment->settings();
    settings.setSlouchSound(true);
    settings.setSlouchSoundChoice(SlouchSoundChoice::nulvaTone);
    settings.setSlouchSoundVolume(0.5);
    presenter.show(SettingsTab::veil);
    ASSERT_TRUE(test::spinUntil([&] { return view() != nullptr; }));
    auto* play = view()->findChild<QAbstractButton*>(QStringLiteral("settings.sound.play"));
    ASSERT_TRUE(play);

    test::TempFolder folder;
    platform::MonitorRecording recording("chime.monitor", folder / "chime.raw");
    ASSERT_TRUE(recording.isRunning());
    ASSERT_TRUE(test::spinUntil([&] { return recording.frames() > 0; })) << "parec records";
    for (int press = 1; press <= 10; ++press) {
        const std::size_t before = recording.frames();
        QTest::mouseClick(play, Qt::LeftButton);
        ASSERT_TRUE(g_settingsChimeTone->isSounding()) << press;
        ASSERT_TRUE(test::spinUntil([] { return !g_settingsChimeTone->isSounding(); })) << press;
        // Played out means rendered into the sink; the monitor hands it on within its latency.
        const std::size_t ended = recording.frames();
        ASSERT_TRUE(test::spinUntil([&] { return recording.frames() > ended + 11025; })) << press;
        const std::vector<float> pressed = recording.samples(before);
        EXPECT_TRUE(test::isWholeChimeAtHalfVolume(platform::Burst::of(pressed))) << "press " << press;
    }
}

} // namespace
} // namespace nulva
