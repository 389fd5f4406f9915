#pragma once

// What the benchmarks of the program's Qt side share: the composition root over scripted
// backends, and a main with an application object on the offscreen platform.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include <QtGlobal>

#include "app/NulvaEnvironment.h"
#include "platform/audio/FakeAudioOutputDevices.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/motion/FakeHeadphoneMotionManager.h"
#include "platform/session/FakeSessionMonitor.h"
#include "platform/workspace/FakeWorkspace.h"
#include "services/NotificationAuthorizationProbing.h"
#include "tests/app/IdleServices.h"

namespace nulva::bench {

class QuietProbe final : public ravozozerir::NotificationAuthorizationProbing {
public:
    void authorizationStatus(StatusReply reply) override { reply(platform::NotificationAuthorizationStatus::authorized); }
    void requestAuthorization(unsigned, GrantReply reply) override { reply(true); }
};

// Every backend a fake, the history in historyFolder, no notification service; the veil, the
// sound, the widget bridge and the voice idle.
inline NulvaEnvironment::Backends fakeBackends(platform::UserDefaults& defaults, std::filesystem::path historyFolder)
{
    NulvaEnvironment::Backends backends;
    backends.defaults = &defaults;
    backends.motion = std::make_shared<platform::FakeHeadphoneMotionManager>();
    backends.session = std::make_shared<platform::FakeSessionMonitor>();
    backends.audio = std::make_shared<platform::FakeAudioOutputDevices>();
    backends.workspace = std::make_shared<platform::FakeWorkspace>();
    backends.historyFolder = std::move(historyFolder);
    backends.notificationProbe = std::make_shared<QuietProbe>();
    test::giveIdleServices(backends);
    return backends;
}

// Runs the benchmarks with an Application made (on the offscreen platform unless another is
// chosen): fonts and widgets need one; nothing is shown.
template<typename Application>
int runWithApplication(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace nulva::bench
