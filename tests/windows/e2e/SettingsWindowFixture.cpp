/*
 * Builds an onboarded environment with replaceable backends, puts the settings window's presenter
 * over it, and finds the window for the tests among the application's top-level widgets.
 */
#include "SettingsWindowFixture.h"

#include <QApplication>

#include "WindowsBackends.h"
#include "app/AppWindowServices.h"
#include "app/OnboardingGate.h"
#include "app/views/MenuCommandActions.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/qt/SpinUntil.h"
#include "windows/views/SettingsWindow.h"

namespace nulva::test {

namespace {

std::unique_ptr<NulvaEnvironment> onboardedEnvironment(int& plays,
                                                       const std::function<void(NulvaEnvironment::Backends&)>& adjust)
{
    // Stored before the environment is built, so that it starts with onboarding done.
    platform::UserDefaults::standard().set(onboardingCompletedKey, true);
    WindowsBackends made(plays);
    // The default constructor passes nullptr, which makes an empty function that must not be
    // called.
    if (adjust)
        adjust(made.backends);
    return std::make_unique<NulvaEnvironment>(std::move(made.backends));
}

} // namespace

SettingsWindowFixture::SettingsWindowFixture()
    : SettingsWindowFixture(nullptr)
{
}

// The class declares plays before environment, so the counter is initialized when the backends
// take it.
SettingsWindowFixture::SettingsWindowFixture(const std::function<void(NulvaEnvironment::Backends&)>& adjust)
    : environment(onboardedEnvironment(plays, adjust))
    , preferences(platform::UserDefaults::standard())
    , presenter(shell,
                settingsWindowMaker([this] { return windowServicesOf(*environment); }, shell,
                                    [this](QWidget* window) { installMenuCommands(window, presenter); }),
                &policy)
{
}

SettingsWindowFixture::~SettingsWindowFixture()
{
    // Closed in the destructor's body, while the members that the window's callbacks reach are
    // still alive.
    presenter.closeWindow();
    spinFor(std::chrono::milliseconds(50));
}

SettingsWindowView* SettingsWindowFixture::view() const
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* settings = qobject_cast<SettingsWindowView*>(widget); settings && settings->isVisible())
            return settings;
    }
    return nullptr;
}

} // namespace nulva::test
