/*
 * Sets up a first launch around each onboarding test and takes it down again. The constructor
 * builds the services, swaps in the recording application, clears the completed flag and takes
 * Reduce Motion from the fake portal; show() then makes the controller, whose close handler counts
 * and drops it. The application port and Reduce Motion are shared by the whole process, so the
 * destructor puts back what it found.
 */
#include "OnboardingWindowFixture.h"

#include <QApplication>

#include "WindowsBackends.h"
#include "app/AppWindowServices.h"
#include "app/views/QtAppearanceHost.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/portal/qt/PortalSettings.h"
#include "tests/support/qt/SpinUntil.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/style/AppearanceMode.h"
#include "windows/OnboardingWindow.h"
#include "windows/views/OnboardingWindowView.h"

namespace nulva::test {

namespace {

// Hands the scripted motion manager out before the backends are moved into the environment, so
// tests can count its reads while the services use the same object.
std::unique_ptr<NulvaEnvironment> firstLaunchEnvironment(int& plays,
                                                         std::shared_ptr<platform::FakeHeadphoneMotionManager>& motion)
{
    WindowsBackends made(plays);
    motion = made.motion;
    return std::make_unique<NulvaEnvironment>(std::move(made.backends));
}

} // namespace

// Members are initialised in the order the header declares them: plays and motion come before
// environment, so their own initialisers cannot overwrite what the helper fills in.
OnboardingWindowFixture::OnboardingWindowFixture()
    : environment(firstLaunchEnvironment(plays, motion))
    , preferences(platform::UserDefaults::standard())
    , m_previousApp(platform::AppPort::setShared(&app))
    , m_previousReduceMotion(AccessibilityOptions::shared().reduceMotion.value())
{
    // A first launch: a test before may have finished onboarding in these folders.
    platform::UserDefaults::standard().remove(onboardingCompletedKey);
    // Must come before the read below, which turns it into Reduce Motion; no answer counts as off.
    portal.portal->animations = false;
    platform::PortalSettings settings;
    AccessibilityOptions::shared().reduceMotion = settings.readReduceMotion().value_or(false);
}

OnboardingWindowFixture::~OnboardingWindowFixture()
{
    // The window goes first, and the loop runs once more for deferred work, while the services and
    // the recording application still exist.
    controller.reset();
    spinFor(std::chrono::milliseconds(50));
    AccessibilityOptions::shared().reduceMotion = m_previousReduceMotion;
    platform::AppPort::setShared(m_previousApp);
}

void OnboardingWindowFixture::show()
{
    controller = makeOnboardingWindowController(
        windowServicesOf(*environment), shell,
        onboardingWindowMaker([this] { return windowServicesOf(*environment); }, shell,
                              [](QWidget* window) { QtAppearanceHost::applyTo(window, appliedAppearanceMode()); }),
        nullptr);
    // The shell drops the controller once its window has closed.
    controller->onClose = [this] {
        ++closes;
        controller.reset();
    };
    controller->show();
    spinFor(std::chrono::milliseconds(100));
}

// Searches the visible top-level widgets instead of keeping a pointer, so a closed or hidden
// window reads as none.
OnboardingWindowView* OnboardingWindowFixture::view() const
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* onboarding = qobject_cast<OnboardingWindowView*>(widget); onboarding && onboarding->isVisible())
            return onboarding;
    }
    return nullptr;
}

void OnboardingWindowFixture::activate()
{
    OnboardingWindowView* window = view();
    // A failed assertion leaves this function only; the calling test goes on.
    ASSERT_TRUE(window);
    window->activateWindow();
    if (!spinUntil([&] { return QApplication::activeWindow() == window; }, std::chrono::milliseconds(3000)))
        QApplication::setActiveWindow(window); // no window manager on the display to hand focus over
}

} // namespace nulva::test
