#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Hold.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/NotificationCenter.h"
#include "windows/OnboardingModel.h"
#include "windows/OnboardingWindow.h"
#include "windows/WindowHandle.h"

namespace platform {
class WindowPort;
}

namespace ravozozerir {
class ActivationPolicyCoordinator;
}

namespace nulva {

class TelemetrySink;
class WindowShell;
struct WindowServices;

// The onboarding window as its controller drives it. Dropping it while the window closes is
// safe: the toolkit's window goes on a later turn. Dropping it never counts as a close.
using OnboardingWindowing = WindowHandle;

// Owns the first-run window: shows it with one count of the activation policy, keeps its
// title in the interface language, and on finishing gives back the motion hold, stores
// "nulva.onboardingCompleted", announces it and closes through beforeDismiss. A close before
// finishing quits the application. Used once. Main thread only.
class OnboardingWindowController final : public OnboardingWindow {
public:
    static constexpr double width = 600;
    static constexpr double height = 488;

    // Builds the window's content over the model; the window calls willClose (once) when it
    // closes, by its button or close().
    using WindowMaker =
        std::function<std::unique_ptr<OnboardingWindowing>(OnboardingModel& model, std::function<void()> willClose)>;

    struct Ports {
        WindowMaker makeWindow;
        // Calls the handler after each change of the interface language, while the token lives.
        std::function<platform::ObserverToken(std::function<void()>)> observeLanguage;
        // Null: no usage events.
        TelemetrySink* telemetry = nullptr;
        // Null: the shared coordinator.
        ravozozerir::ActivationPolicyCoordinator* policy = nullptr;
    };

    OnboardingWindowController(std::unique_ptr<OnboardingModel> model, Ports ports);
    ~OnboardingWindowController() override;

    OnboardingWindowController(const OnboardingWindowController&) = delete;
    OnboardingWindowController& operator=(const OnboardingWindowController&) = delete;

    // A second show does nothing.
    void show() override;
    // Once; a second call is ignored.
    void finish();

    OnboardingModel& model() { return *m_model; }
    OnboardingWindowing* window() const { return m_window.get(); }
    bool isFinished() const { return m_finished; }
    bool holdsDockPolicy() const { return m_dockPolicy.isHeld(); }
    bool observesLanguage() const { return m_languageObserver.has_value(); }

private:
    void retitle();
    // The language observer, the motion hold, the policy count and the window, each once.
    void giveBack();
    void tearDown();

    std::unique_ptr<OnboardingModel> m_model;
    Ports m_ports;
    ravozozerir::ActivationPolicyCoordinator& m_policy;
    std::unique_ptr<OnboardingWindowing> m_window;
    bool m_shown = false;
    bool m_finished = false;
    bool m_tornDown = false;
    platform::Hold m_dockPolicy;
    std::optional<platform::ObserverToken> m_languageObserver;
    platform::Lifetime m_lifetime;
};

// The controller as the program makes it: the model over the composition root's hub, route and
// calibration, the shell's login item and language.
std::unique_ptr<OnboardingWindowController> makeOnboardingWindowController(
    const WindowServices& services, WindowShell& shell, OnboardingWindowController::WindowMaker makeWindow,
    TelemetrySink* telemetry);

} // namespace nulva
