#pragma once

#include <memory>
#include <string>

#include "app/NulvaEnvironment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "tests/support/TempFolder.h"

// Kept out of the header: some of them name a member "emit", which Qt's headers define.
namespace platform {
class FakeAudioOutputDevices;
class FakeHeadphoneMotionManager;
class FakeSessionMonitor;
class FakeWorkspace;
} // namespace platform

namespace nulva::test {

// The real composition root over scripted backends on a virtual run loop, for the popover's
// views to read: a sensor that streams on demand, no notification service, idle doubles for the
// veil, the sound, the widget bridge and the voice. Reduce Motion is off for each rig and restored after.
class PopoverRig {
public:
    // rawAuthorization: the sensor's permission, 0 not determined ... 3 authorized; zone: the
    // history's calendar.
    explicit PopoverRig(int rawAuthorization = 3, const std::string& zone = "UTC");
    ~PopoverRig();

    PopoverRig(const PopoverRig&) = delete;
    PopoverRig& operator=(const PopoverRig&) = delete;

    // The engine started and the run loop drained.
    void start();
    // Head samples every 0.25 s of virtual time at pitch degrees (negative: head down).
    void stream(double seconds, double pitch);
    // A baseline at pitch 0 while streaming: tracking, upright.
    void startTracking();
    // The sensor's permission changes and the hub reads it.
    void setAuthorization(int raw);

    NulvaEnvironment& env() { return *environment; }

    platform::VirtualRunLoop loop;
    platform::UserDefaults defaults;
    nulva::test::TempFolder dir;
    std::shared_ptr<platform::FakeHeadphoneMotionManager> motion;
    std::shared_ptr<platform::FakeSessionMonitor> session;
    std::shared_ptr<platform::FakeAudioOutputDevices> audio;
    std::shared_ptr<platform::FakeWorkspace> workspace;
    std::unique_ptr<NulvaEnvironment> environment;

private:
    bool m_previousReduceMotion;
};

} // namespace nulva::test
