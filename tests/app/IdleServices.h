#pragma once

#include <memory>
#include <string>

#include "app/NulvaEnvironment.h"
#include "nudges/CueSpeaking.h"
#include "nudges/NudgeService.h"
#include "nudges/ScreenVeiling.h"
#include "nudges/SlouchSoundPlaying.h"

namespace nulva::test {

// Doubles for the composition root's services that a rig does not look at: they start nothing
// and show, play, write and say nothing.
class IdleVeil final : public ScreenVeiling {
public:
    void start() override {}
    void stop() override {}
    void preview() override {}
};

class IdleSound final : public SlouchSoundPlaying {
public:
    void start() override {}
    void stop() override {}
    void play() override {}
};

class IdleNudge final : public NudgeService {
public:
    void start() override {}
    void stop() override {}
};

class MuteCues final : public CueSpeaking {
public:
    void speak(const std::string&) override {}
    void stop(SpeechBoundary) override {}

    static MuteCues& shared()
    {
        static MuteCues cues;
        return cues;
    }
};

// The veil, the slouch sound, the widget bridge and the exercises' voice as idle doubles; a rig
// sets its own makers after this.
inline void giveIdleServices(NulvaEnvironment::Backends& backends)
{
    backends.makeVeil = [](PostureEngine&, PostureSettings&, MeetingMonitor&) { return std::make_unique<IdleVeil>(); };
    backends.makeSound = [](PostureEngine&, PostureSettings&, MeetingMonitor&) { return std::make_unique<IdleSound>(); };
    backends.makeWidget = [](PostureEngine&, HistoryStore&) { return std::make_unique<IdleNudge>(); };
    backends.speech = &MuteCues::shared();
}

} // namespace nulva::test
