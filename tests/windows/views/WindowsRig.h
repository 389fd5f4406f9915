#pragma once

#include <memory>

#include "WindowsBackends.h"
#include "WindowsFakes.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "tests/support/TempFolder.h"

namespace nulva::test {

// The real composition root over scripted backends on a virtual run loop, as the windows see
// it, and a scripted shell. Reduce Motion is on, so every change is instant.
class WindowsRig {
public:
    // rawAuthorization: the sensor's permission, 0 not determined ... 3 authorized.
    explicit WindowsRig(int rawAuthorization = 3);
    ~WindowsRig();

    WindowsRig(const WindowsRig&) = delete;
    WindowsRig& operator=(const WindowsRig&) = delete;

    NulvaEnvironment& env() { return *environment; }
    WindowServices services();
    // Everything queued runs: the loop's posts, Qt's posted events and deferred deletes.
    void settle();

    platform::VirtualRunLoop loop;
    platform::UserDefaults defaults;
    TempFolder dir;
    ScriptedShell shell;
    std::shared_ptr<platform::FakeHeadphoneMotionManager> motion;
    std::shared_ptr<platform::FakeSessionMonitor> session;
    std::shared_ptr<platform::FakeAudioOutputDevices> audio;
    std::shared_ptr<platform::FakeWorkspace> workspace;
    std::unique_ptr<NulvaEnvironment> environment;
    // The slouch sound's previews.
    int soundPlays = 0;

private:
    bool m_previousReduceMotion;
};

} // namespace nulva::test
