#include "WindowsRig.h"

// Before Qt's headers: the fakes name a member "emit".
#include "platform/audio/FakeAudioOutputDevices.h"
#include "platform/motion/FakeHeadphoneMotionManager.h"
#include "platform/session/FakeSessionMonitor.h"
#include "platform/workspace/FakeWorkspace.h"

#include <QCoreApplication>
#include <QEvent>

#include "app/AppWindowServices.h"
#include "nudges/SlouchSoundPlaying.h"
#include "services/NotificationAuthorizationProbing.h"
#include "ui/style/AccessibilityOptions.h"

namespace nulva::test {

namespace {

class AllowedProbe final : public ravozozerir::NotificationAuthorizationProbing {
public:
    void authorizationStatus(StatusReply reply) override { reply(platform::NotificationAuthorizationStatus::authorized); }
    void requestAuthorization(unsigned, GrantReply reply) override { reply(true); }
};

// Counts the previews; the rest is silence.
class CountingSound final : public SlouchSoundPlaying {
public:
    explicit CountingSound(int& plays)
        : m_plays(plays)
    {
    }
    void start() override {}
    void stop() override {}
    void play() override { ++m_plays; }

private:
    int& m_plays;
};

} // namespace

WindowsRig::WindowsRig(int rawAuthorization)
    : motion(std::make_shared<platform::FakeHeadphoneMotionManager>(rawAuthorization))
    , session(std::make_shared<platform::FakeSessionMonitor>())
    , audio(std::make_shared<platform::FakeAudioOutputDevices>())
    , workspace(std::make_shared<platform::FakeWorkspace>())
    , m_previousReduceMotion(AccessibilityOptions::shared().reduceMotion.value())
{
    AccessibilityOptions::shared().reduceMotion = true;
    NulvaEnvironment::Backends backends;
    backends.defaults = &defaults;
    backends.motion = motion;
    backends.session = session;
    backends.audio = audio;
    backends.workspace = workspace;
    backends.historyFolder = dir.path() / "History";
    backends.historyCalendar = platform::Calendar::withTimeZone("UTC");
    backends.notificationProbe = std::make_shared<AllowedProbe>();
    backends.makeSound = [this](PostureEngine&, PostureSettings&, MeetingMonitor&) {
        return std::make_unique<CountingSound>(soundPlays);
    };
    environment = std::make_unique<NulvaEnvironment>(std::move(backends));
    loop.drain();
}

WindowsRig::~WindowsRig()
{
    settle();
    environment.reset();
    AccessibilityOptions::shared().reduceMotion = m_previousReduceMotion;
}

WindowServices WindowsRig::services()
{
    return windowServicesOf(*environment);
}

void WindowsRig::settle()
{
    for (int i = 0; i < 3; ++i) {
        loop.drain();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace nulva::test
