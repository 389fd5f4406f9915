/*
 * Builds the onboarding model and window controller over fakes, and writes what they do to one
 * journal, so a test can check the order of events across services. The rig installs its own
 * defaults and application as the shared ones while it lives. Models, controllers and observer
 * tokens made here hold references or pointers into the rig, so they must go before it does.
 */
#include "OnboardingRig.h"

#include <utility>

#include "platform/foundation/Bundle.h"

namespace nulva::test {

void OnboardingRig::JournalTelemetry::track(const std::string& name, const Properties& properties)
{
    // The suffix tells only that there were properties, not which. A test that expects the bare
    // name thereby also checks that none were sent.
    m_journal.push_back("track " + name + (properties.empty() ? "" : " with properties"));
}

// The comma expression sets the permission before the hub is given the source, so the hub starts
// out with the right answer. This relies on the source being declared before the hub, and the
// outputs and defaults before the route and calibration that take them.
OnboardingRig::OnboardingRig(MotionAuthorization authorization)
    : hub((source->setAuthorization(authorization), source), 0.5)
    , route(outputs)
    , calibration(defaults)
    , m_previousDefaults(platform::UserDefaults::setStandard(&defaults))
    , m_previousApp(platform::AppPort::setShared(&app))
{
    outputs->addDevice(pods, {std::string("Pods"), platform::AudioTransportType::bluetooth});
    app.onTerminate = [this] { journal.push_back("terminate"); };
}

OnboardingRig::~OnboardingRig()
{
    // The shared pointers refer to members of this rig, so the earlier ones are put back here,
    // before the members are destroyed.
    platform::AppPort::setShared(m_previousApp);
    platform::UserDefaults::setStandard(m_previousDefaults);
}

std::unique_ptr<OnboardingModel> OnboardingRig::makeModel()
{
    OnboardingModel::LoginItem login;
    // The model sees loginItemEnabled, which takes over the system's value only on a refresh. A
    // test can thus change systemLoginItem behind the model's back.
    login.refresh = [this] {
        journal.push_back("login refresh");
        loginItemEnabled = systemLoginItem;
    };
    login.isEnabled = [this] { return loginItemEnabled; };
    login.setEnabled = [this](bool on) {
        journal.push_back(on ? "login enable" : "login disable");
        systemLoginItem = on;
        loginItemEnabled = on;
    };
    return std::make_unique<OnboardingModel>(hub, route, calibration, std::move(login));
}

std::unique_ptr<OnboardingWindowController> OnboardingRig::makeController()
{
    OnboardingWindowController::Ports ports;
    ports.makeWindow = [this](OnboardingModel&, std::function<void()> closing) {
        // A copy is kept before the original is moved into the window, so a test can call it again
        // after the window is gone.
        willClose = closing;
        auto made = std::make_unique<JournalWindow>(*this, std::move(closing));
        window = made.get();
        return made;
    };
    ports.observeLanguage = [this](std::function<void()> handler) {
        const int id = m_nextObserver++;
        m_languageObservers.emplace(id, std::move(handler));
        return platform::ObserverToken([this, id] { m_languageObservers.erase(id); });
    };
    ports.telemetry = &m_telemetry;
    ports.policy = &policy;
    return std::make_unique<OnboardingWindowController>(makeModel(), std::move(ports));
}

void OnboardingRig::authorize(MotionAuthorization authorization)
{
    source->setPlatformAuthorization(authorization);
    hub.refreshAuthorization();
}

void OnboardingRig::changeLanguage(const std::string& code)
{
    platform::Bundle::main().setLanguage(code);
    // A handler may add or remove observers while it runs, so the loop walks a copy. The lookup by
    // id skips one that an earlier handler in the same round removed.
    const auto observers = m_languageObservers;
    for (const auto& [id, handler] : observers) {
        if (m_languageObservers.contains(id))
            handler();
    }
}

JournalWindow::JournalWindow(OnboardingRig& rig, std::function<void()> willClose)
    : m_rig(rig)
    , m_willClose(std::move(willClose))
{
}

JournalWindow::~JournalWindow()
{
    // A newer window may have taken the pointer already; then it must stay.
    if (m_rig.window == this)
        m_rig.window = nullptr;
}

void JournalWindow::setTitle(const std::string& title)
{
    titles.push_back(title);
}

void JournalWindow::close()
{
    m_rig.journal.push_back("window close");
    // A copy: the controller drops this window inside.
    if (auto willClose = m_willClose)
        willClose();
}

} // namespace nulva::test
