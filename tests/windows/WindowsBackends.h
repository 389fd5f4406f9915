#pragma once

#include <memory>

#include "app/NulvaEnvironment.h"

namespace platform {
class FakeAudioOutputDevices;
class FakeHeadphoneMotionManager;
class FakeSessionMonitor;
class FakeWorkspace;
} // namespace platform

namespace nulva::test {

// The composition root's backends for the windows' tests: scripted motion (raw permission 3:
// authorized), session, sound output and workspace; a notification server that allows; a slouch
// sound that only counts its previews in plays. The history and defaults are the caller's.
struct WindowsBackends {
    explicit WindowsBackends(int& plays, int rawAuthorization = 3);

    std::shared_ptr<platform::FakeHeadphoneMotionManager> motion;
    std::shared_ptr<platform::FakeSessionMonitor> session;
    std::shared_ptr<platform::FakeAudioOutputDevices> audio;
    std::shared_ptr<platform::FakeWorkspace> workspace;
    NulvaEnvironment::Backends backends;
};

} // namespace nulva::test
