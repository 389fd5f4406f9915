/*
 * Builds what the slouch sound needs in a test: a temporary bundle of string tables that is the
 * main one for as long as it lives, and a struct that wires a SlouchSound to fake playback, fake
 * speech and a virtual clock. A test changes the state, the settings or the quiet time, moves the
 * loop, and reads the outcome from the fakes.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "nudges/SlouchSound.h"
#include "nudges/TonePlayer.h"
#include "nudges/VoiceCoach.h"
#include "platform/audio/FakeAudioPlayback.h"
#include "platform/audio/FakeSpeechSynthesizer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/workspace/FakeWorkspace.h"
#include "tests/support/TempFolder.h"
#include "ui/style/CurrentUILanguage.h"

namespace nulva {

// A bundle of string tables written for the test and installed as the main bundle, in the
// interface language given (both the bundle's lookups and the voice follow it).
class TestStrings {
public:
    using Tables = std::map<std::string, std::map<std::string, std::string>>;

    explicit TestStrings(const Tables& tables)
    {
        std::filesystem::create_directories(m_dir / "strings");
        // One JSON file per language. The stream is a temporary, so the file is flushed and closed
        // at the end of the statement, before the bundle is made.
        for (const auto& [language, table] : tables)
            std::ofstream(m_dir / "strings" / (language + ".json")) << nlohmann::json(table).dump();
        m_bundle = std::make_unique<platform::Bundle>(m_dir.path());
        m_previous = platform::Bundle::setMain(m_bundle.get());
        // Saved before use() overwrites it, so that the destructor can put it back.
        m_previousCode = currentUILanguageCode();
        use("en");
    }
    // Runs before the members are destroyed, so the main bundle no longer points at m_bundle when
    // that is freed.
    ~TestStrings()
    {
        setCurrentUILanguageCode(m_previousCode);
        platform::Bundle::setMain(m_previous);
    }
    TestStrings(const TestStrings&) = delete;
    TestStrings& operator=(const TestStrings&) = delete;

    void use(const std::string& code)
    {
        m_bundle->setLanguage(code);
        setCurrentUILanguageCode(code);
    }

private:
    test::TempFolder m_dir;
    std::unique_ptr<platform::Bundle> m_bundle;
    platform::Bundle* m_previous = nullptr;
    std::string m_previousCode;
};

// The slouch sound over recording fakes of the playback and the speech engine, on virtual
// time, with the engine's state, the settings and the quiet time in the test's hands.
struct SoundRig {
    SoundRig()
    {
        settings.setSlouchSound(true);
        settings.setSlouchSoundChoice(SlouchSoundChoice::nulvaTone);
        settings.setSlouchSoundRepeat(SlouchSoundRepeat::once);
        settings.setSlouchSoundVolume(0.5);
    }

    void quiet(bool on)
    {
        meeting.reason = on ? std::optional<MeetingMonitor::Reason>(MeetingMonitor::Reason::fullScreen()) : std::nullopt;
    }
    std::size_t cues() const { return playback->cues().size(); }

    // Members are built in this order and destroyed in reverse. Later ones are constructed from
    // earlier ones, so a reordering could hand out objects that are not yet built.
    platform::VirtualRunLoop loop;
    platform::CapturingLogSink log;
    TestStrings strings{{
        {"en", {{"sound.voice.cue", "Sit up straight."}}},
        {"de", {{"sound.voice.cue", "Setz dich gerade hin."}}},
    }};
    platform::UserDefaults defaults;
    PostureSettings settings{defaults};
    std::shared_ptr<platform::FakeWorkspace> workspace = std::make_shared<platform::FakeWorkspace>();
    MeetingMonitor meeting{settings, workspace};
    platform::Published<PostureState> state{PostureState::upright};
    std::shared_ptr<platform::FakeAudioPlayback> playback = std::make_shared<platform::FakeAudioPlayback>();
    std::shared_ptr<platform::FakeSpeechSynthesizer> speech = std::make_shared<platform::FakeSpeechSynthesizer>();
    VoiceCoach voice{speech};
    // The callback keeps this, which stays valid because the rig cannot be copied or moved:
    // TestStrings deletes its copy constructor.
    SlouchSound sound{state, settings, meeting, std::make_unique<TonePlayer>(playback), [this]() -> VoiceCoach& { return voice; }};
};

} // namespace nulva
