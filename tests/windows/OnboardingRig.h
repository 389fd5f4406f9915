#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/FakeAppPort.h"
#include "platform/appkit/FakeWindowPort.h"
#include "platform/audio/FakeAudioOutputDevices.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/CalibrationStore.h"
#include "posture/HeadphoneRoute.h"
#include "posture/MotionHub.h"
#include "posture/TelemetrySink.h"
#include "services/ActivationPolicyCoordinator.h"
#include "tests/posture/FakeMotionSource.h"
#include "windows/OnboardingModel.h"
#include "windows/OnboardingWindowController.h"

namespace nulva::test {

// The posture services the onboarding watches, on a virtual run loop over a scripted motion
// source and sound outputs; a login item, a language, usage events and the application, all
// written to one journal in the order they happen.
class OnboardingRig {
public:
    static constexpr platform::AudioDeviceID pods = 2;

    // The source's permission at start.
    explicit OnboardingRig(MotionAuthorization authorization = MotionAuthorization::authorized);
    ~OnboardingRig();

    OnboardingRig(const OnboardingRig&) = delete;
    OnboardingRig& operator=(const OnboardingRig&) = delete;

    std::unique_ptr<OnboardingModel> makeModel();
    // A controller over a model of its own, its window a frame that journals.
    std::unique_ptr<OnboardingWindowController> makeController();

    // The platform changes its answer and the hub reads it again.
    void authorize(MotionAuthorization authorization);
    // Stores a language and tells the observers, as the preferences do.
    void changeLanguage(const std::string& code);

    platform::VirtualRunLoop loop;
    platform::UserDefaults defaults;
    platform::FakeAppPort app;
    std::shared_ptr<FakeMotionSource> source = std::make_shared<FakeMotionSource>();
    MotionHub hub;
    std::shared_ptr<platform::FakeAudioOutputDevices> outputs = std::make_shared<platform::FakeAudioOutputDevices>();
    HeadphoneRoute route;
    CalibrationStore calibration;
    ravozozerir::ActivationPolicyCoordinator policy;

    // What the system says of the login item, read by a refresh.
    bool systemLoginItem = false;
    bool loginItemEnabled = false;
    std::vector<std::string> journal;
    // The last window made, until it goes.
    class JournalWindow* window = nullptr;
    // What the last window calls when it closes.
    std::function<void()> willClose;
    std::shared_ptr<platform::FakeWindowPort> frame = std::make_shared<platform::FakeWindowPort>();

private:
    class JournalTelemetry final : public TelemetrySink {
    public:
        explicit JournalTelemetry(std::vector<std::string>& journal)
            : m_journal(journal)
        {
        }
        void track(const std::string& name, const Properties& properties) override;

    private:
        std::vector<std::string>& m_journal;
    };

    JournalTelemetry m_telemetry{journal};
    std::map<int, std::function<void()>> m_languageObservers;
    int m_nextObserver = 0;
    platform::UserDefaults* m_previousDefaults;
    platform::AppPort* m_previousApp;
};

// The window as a frame: its titles and closes are journalled; close() calls willClose each
// time, as a careless toolkit might.
class JournalWindow final : public OnboardingWindowing {
public:
    JournalWindow(OnboardingRig& rig, std::function<void()> willClose);
    ~JournalWindow() override;

    std::shared_ptr<platform::WindowPort> port() override { return m_rig.frame; }
    void setTitle(const std::string& title) override;
    void close() override;

    std::vector<std::string> titles;

private:
    OnboardingRig& m_rig;
    std::function<void()> m_willClose;
};

} // namespace nulva::test
