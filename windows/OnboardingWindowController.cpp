/*
 * Takes the onboarding window through a single pass. show takes the policy hold, builds the window
 * and routes the model's onFinish to finish; finish records completion and asks for the close; the
 * window's willClose leads to tearDown, which gives everything back and tells the owner. m_shown,
 * m_finished and m_tornDown let each stage run once. Callbacks handed out are bound to m_lifetime,
 * because the owner's hooks may destroy the controller.
 */
#include "windows/OnboardingWindowController.h"

#include "platform/appkit/AppPort.h"
#include "platform/appkit/WindowPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "posture/TelemetrySink.h"
#include "services/ActivationPolicyCoordinator.h"
#include "services/WindowPlacement.h"
#include "windows/WindowServices.h"
#include "windows/WindowShell.h"

namespace nulva {

namespace {

const platform::Logger& onboardingLogger()
{
    static const platform::Logger logger("studio.quorvale.Nulva", "onboarding");
    return logger;
}

std::string onboardingTitle()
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
    // Ended before the window goes, so that a willClose raised by its destruction cannot reach
    // tearDown and quit the application.
    m_lifetime.end();
    // Going with the program (a quit while it shows) is no user's close: nothing is asked.
    giveBack();
}

void OnboardingWindowController::giveBack()
{
    // Runs from tearDown and again from the destructor, when these members are already empty. The
    // model itself stays, since the window was built over a reference to it.
    m_languageObserver.reset();
    m_model->releaseMotion();
    m_dockPolicy.release();
    m_window.reset();
}

void OnboardingWindowController::show()
{
    if (m_shown)
        return;
    m_shown = true;
    // Taken before the window is built, so the policy already counts it when it appears.
    m_dockPolicy = m_policy.hold();
    m_model->onFinish = m_lifetime.whileAlive([this] { finish(); });

    m_window = m_ports.makeWindow(*m_model, m_lifetime.whileAlive([this] { tearDown(); }));
    m_window->setTitle(onboardingTitle());
    const std::shared_ptr<platform::WindowPort> port = m_window->port();
    ravozozerir::WindowPlacement::centerOnPreferredScreen(port);
    ravozozerir::WindowPlacement::bringToFront(*port);

    // After the window's content, so that the content has taken the new language first.
    if (m_ports.observeLanguage)
        m_languageObserver = m_ports.observeLanguage(m_lifetime.whileAlive([this] { retitle(); }));
    onboardingLogger().info("onboarding window shown");
    if (m_ports.telemetry)
        m_ports.telemetry->track("onboarding.start", {});
}

void OnboardingWindowController::retitle()
{
    if (m_window)
        m_window->setTitle(onboardingTitle());
}

void OnboardingWindowController::finish()
{
    if (m_finished)
        return;
    // Set before the close is asked for: tearDown reads it, and would otherwise take a finished
    // onboarding for an early close.
    m_finished = true;
    // Given back now and not at the close, which beforeDismiss may put off.
    m_model->releaseMotion();
    // Stored before the notification is posted, so an observer that reads the key finds it true.
    platform::UserDefaults::standard().set(onboardingCompletedKey, true);
    onboardingLogger().info("onboarding completed");
    platform::NotificationCenter::defaultCenter().post(onboardingCompletedNotification);
    if (m_ports.telemetry)
        m_ports.telemetry->track("onboarding.complete", {});

    // The lifetime covers a controller already gone; the null check covers a window already given
    // back.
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
    giveBack();
    // onClose may drop this controller: nothing of it is touched after.
    const bool quit = !m_finished;
    if (quit)
        onboardingLogger().info("onboarding window closed before finishing: quitting");
    if (auto closed = onClose)
        closed();
    // Comes after onClose, and uses the local copy because the controller may no longer exist.
    if (quit)
        platform::AppPort::shared().terminate();
}

std::unique_ptr<OnboardingWindowController> makeOnboardingWindowController(
    const WindowServices& services, WindowShell& shell, OnboardingWindowController::WindowMaker makeWindow,
    TelemetrySink* telemetry)
{
    // These callbacks hold shell by reference, as the model does the hub, so both must outlive the
    // controller.
    OnboardingModel::LoginItem loginItem;
    loginItem.refresh = [&shell] { shell.refreshLoginItem(); };
    loginItem.isEnabled = [&shell] { return shell.loginItemEnabled().value(); };
    loginItem.setEnabled = [&shell](bool on) { shell.setLoginItemEnabled(on); };
    OnboardingWindowController::Ports ports;
    ports.makeWindow = std::move(makeWindow);
    ports.observeLanguage = [&shell](std::function<void()> handler) {
        return shell.observeLanguageChange(std::move(handler));
    };
    // policy is left null, so the constructor takes the shared coordinator.
    ports.telemetry = telemetry;
    return std::make_unique<OnboardingWindowController>(
        std::make_unique<OnboardingModel>(services.hub, services.route, services.calibration, std::move(loginItem)),
        std::move(ports));
}

} // namespace nulva
