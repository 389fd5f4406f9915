#include "windows/OnboardingWindowController.h"

#include "platform/appkit/AppPort.h"
#include "platform/appkit/WindowPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "posture/TelemetrySink.h"
#include "services/ActivationPolicyCoordinator.h"
#include "services/WindowPlacement.h"

namespace nulva {

namespace {

const platform::Logger& logger()
{
    static const platform::Logger logger("studio.quorvale.Nulva", "onboarding");
    return logger;
}

std::string windowTitle()
{
    return platform::Bundle::main().localizedString("onboarding.window.title");
}

} // namespace

OnboardingWindowController::OnboardingWindowController(std::unique_ptr<OnboardingModel> model, Ports ports)
    : m_model(std::move(model))
    , m_ports(std::move(ports))
    , m_policy(m_ports.policy ? *m_ports.policy : ravozozerir::ActivationPolicyCoordinator::shared())
{
}

OnboardingWindowController::~OnboardingWindowController()
{
    m_lifetime.end();
    // Going with the program (a quit while it shows) is no user's close: nothing is asked.
    m_languageObserver.reset();
    m_model->releaseMotion();
    if (m_holdsDockPolicy) {
        m_holdsDockPolicy = false;
        m_policy.release();
    }
    m_window.reset();
}

void OnboardingWindowController::show()
{
    if (m_shown)
        return;
    m_shown = true;
    m_holdsDockPolicy = true;
    m_policy.acquire();
    m_model->onFinish = m_lifetime.whileAlive([this] { finish(); });

    m_window = m_ports.makeWindow(*m_model, m_lifetime.whileAlive([this] { tearDown(); }));
    m_window->setTitle(windowTitle());
    const std::shared_ptr<platform::WindowPort> port = m_window->port();
    ravozozerir::WindowPlacement::centerOnPreferredScreen(port);
    ravozozerir::WindowPlacement::bringToFront(*port);

    // After the window's content, so that the content has taken the new language first.
    if (m_ports.observeLanguage)
        m_languageObserver = m_ports.observeLanguage(m_lifetime.whileAlive([this] { retitle(); }));
    logger().info("onboarding window shown");
    if (m_ports.telemetry)
        m_ports.telemetry->track("onboarding.start", {});
}

void OnboardingWindowController::retitle()
{
    if (m_window)
        m_window->setTitle(windowTitle());
}

void OnboardingWindowController::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_model->releaseMotion();
    platform::UserDefaults::standard().set(onboardingCompletedKey, true);
    logger().info("onboarding completed");
    platform::NotificationCenter::defaultCenter().post(onboardingCompletedNotification);
    if (m_ports.telemetry)
        m_ports.telemetry->track("onboarding.complete", {});

    Continuation close = m_lifetime.whileAlive([this] {
        if (m_window)
            m_window->close();
    });
    // Copied: the hook may drop this controller.
    if (auto dismiss = beforeDismiss)
        dismiss(std::move(close));
    else
        close();
}

void OnboardingWindowController::tearDown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    m_languageObserver.reset();
    m_model->releaseMotion();
    if (m_holdsDockPolicy) {
        m_holdsDockPolicy = false;
        m_policy.release();
    }
    m_window.reset();
    // onClose may drop this controller: nothing of it is touched after.
    const bool quit = !m_finished;
    if (quit)
        logger().info("onboarding window closed before finishing: quitting");
    if (auto closed = onClose)
        closed();
    if (quit)
        platform::AppPort::shared().terminate();
}

} // namespace nulva
