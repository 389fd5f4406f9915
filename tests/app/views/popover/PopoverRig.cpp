/*
 * Builds the app's environment on fake backends and drives it by virtual time, draining the loop
 * after each step so that its effects have landed before a test looks. The fakes are reached
 * through shared pointers, so a test can go on scripting them once the environment is built.
 * Reduce Motion is a process-wide option, which is why the old value is read first and put back
 * last.
 */
#include "PopoverRig.h"

#include <numbers>

#include "platform/audio/FakeAudioOutputDevices.h"
#include "platform/motion/FakeHeadphoneMotionManager.h"
#include "platform/session/FakeSessionMonitor.h"
#include "platform/workspace/FakeWorkspace.h"
#include "tests/app/IdleServices.h"

#include "posture/CalibrationStore.h"
#include "posture/MotionHub.h"
#include "posture/PostureEngine.h"
#include "services/NotificationAuthorizationProbing.h"
#include "ui/style/AccessibilityOptions.h"

namespace nulva::test {

namespace {

class QuietProbe final : public ravozozerir::NotificationAuthorizationProbing {
public:
    void authorizationStatus(StatusReply reply) override { reply(platform::NotificationAuthorizationStatus::authorized); }
    void requestAuthorization(unsigned, GrantReply reply) override { reply(true); }
};

} // namespace

PopoverRig::PopoverRig(int rawAuthorization, const std::string& zone)
    : motion(std::make_shared<platform::FakeHeadphoneMotionManager>(rawAuthorization))
    , session(std::make_shared<platform::FakeSessionMonitor>())
    , audio(std::make_shared<platform::FakeAudioOutputDevices>())
    , workspace(std::make_shared<platform::FakeWorkspace>())
    , m_previousReduceMotion(AccessibilityOptions::shared().reduceMotion.value())
{
    AccessibilityOptions::shared().reduceMotion = false;
    NulvaEnvironment::Backends backends;
    // A plain pointer to the rig's own member, which is declared before the environment and so
    // outlives it.
    backends.defaults = &defaults;
    backends.motion = motion;
    backends.session = session;
    backends.audio = audio;
    backends.workspace = workspace;
    backends.historyFolder = dir.path() / "History";
    backends.historyCalendar = platform::Calendar::withTimeZone(zone);
    backends.notificationProbe = std::make_shared<QuietProbe>();
    giveIdleServices(backends);
    environment = std::make_unique<NulvaEnvironment>(std::move(backends));
}

PopoverRig::~PopoverRig()
{
    // The engine stops first, the drain runs what is still queued while its targets exist, and
    // only then is the environment freed.
    environment->engine().stop();
    loop.drain();
    environment.reset();
    AccessibilityOptions::shared().reduceMotion = m_previousReduceMotion;
}

void PopoverRig::start()
{
    environment->engine().start();
    loop.drain();
}

void PopoverRig::stream(double seconds, double pitch)
{
    // The clock moves before each sample, so stamps lie 0.25 s apart: 2 seconds give 8 samples.
    // Degrees become radians, -25 being about -0.436.
    for (double t = 0; t < seconds; t += 0.25) {
        loop.advance(0.25);
        motion->emitMotion(platform::DeviceMotion{pitch * std::numbers::pi / 180, 0, 0, loop.uptime()});
    }
    loop.drain();
}

void PopoverRig::startTracking()
{
    start();
    stream(1, 0);
    // Stored directly, without a calibration run; the second stream gives the engine samples to
    // judge against it.
    environment->calibration().save(HeadAttitude{0, 0, 0});
    loop.drain();
    stream(1, 0);
}

void PopoverRig::setAuthorization(int raw)
{
    motion->setAuthorizationStatus(raw);
    environment->hub().refreshAuthorization();
    loop.drain();
}

} // namespace nulva::test
