/*
 * Builds the service backends that window tests run on. WindowsBackends keeps each scripted fake
 * under its own type for the test and again inside backends for the environment, so both sides
 * work on the same object. The remaining helpers vary the history: UndeletableDay makes one
 * deletion fail, and withHistory swaps the store in a set of window services.
 */
#include "WindowsBackends.h"

#include "nudges/SlouchSoundPlaying.h"
#include "platform/audio/FakeAudioOutputDevices.h"
#include "platform/motion/FakeHeadphoneMotionManager.h"
#include "platform/session/FakeSessionMonitor.h"
#include "platform/workspace/FakeWorkspace.h"
#include "services/NotificationAuthorizationProbing.h"
#include "tests/app/IdleServices.h"

namespace nulva::test {

namespace {

class AllowedProbe final : public ravozozerir::NotificationAuthorizationProbing {
public:
    // Replies inside the call, so the caller has its answer before the method returns.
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

WindowsBackends::WindowsBackends(int& plays, int rawAuthorization)
    : motion(std::make_shared<platform::FakeHeadphoneMotionManager>(rawAuthorization))
    , session(std::make_shared<platform::FakeSessionMonitor>())
    , audio(std::make_shared<platform::FakeAudioOutputDevices>())
    , workspace(std::make_shared<platform::FakeWorkspace>())
{
    backends.motion = motion;
    backends.session = session;
    backends.audio = audio;
    backends.workspace = workspace;
    backends.notificationProbe = std::make_shared<AllowedProbe>();
    giveIdleServices(backends);
    // Set after giveIdleServices, so this factory is the one that remains. It refers to the
    // caller's int, which must outlive backends and the sounds made from it.
    backends.makeSound = [&plays](PostureEngine&, PostureSettings&, MeetingMonitor&) {
        return std::make_unique<CountingSound>(plays);
    };
}

platform::FileResult UndeletableDay::remove(const std::filesystem::path& entry)
{
    // Only the last path component is compared, so the folder does not matter; other entries go to
    // the normal removal.
    if (entry.filename() == m_fileName)
        return {false, "Directory not empty"};
    return HistoryFileSystem::remove(entry);
}

WindowServices withHistory(const WindowServices& services, HistoryStore& history)
{
    // Values are matched by position, so this order has to follow WindowServices; history takes
    // the sixth place.
    return {services.settings,   services.hub,           services.calibration, services.presence,
            services.pause,      history,                services.route,       services.engine,
            services.breaks,     services.notifications, services.meeting,     services.exercises,
            services.calibrator, services.mirror,        services.learning,    services.veil,
            services.sound};
}

} // namespace nulva::test
