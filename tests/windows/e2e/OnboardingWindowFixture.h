#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "app/AppPreferences.h"
#include "app/AppWindowShell.h"
#include "app/LoginItemService.h"
#include "app/NulvaEnvironment.h"
#include "platform/appkit/FakeAppPort.h"
#include "platform/motion/FakeHeadphoneMotionManager.h"
#include "tests/platform/qt/FakePortal.h"
#include "windows/OnboardingWindowController.h"

namespace nulva {

class OnboardingWindowView;

namespace test {

// The onboarding window as the program opens it on a first launch: the program's own services
// over the scratch folders (motion scripted, authorized), the stored preferences, the real
// login item, Reduce Motion on as the desktop's settings portal says, and an application that
// records the quit instead of quitting.
class OnboardingWindowFixture : public ::testing::Test {
protected:
    OnboardingWindowFixture();
    ~OnboardingWindowFixture() override;

    // Makes the controller and shows its window.
    void show();
    // The window on screen, if any.
    OnboardingWindowView* view() const;
    // Makes the window the active one, so its shortcuts take keys.
    void activate();

    platform::test::PortalOnBus portal;
    int plays = 0;
    std::shared_ptr<platform::FakeHeadphoneMotionManager> motion;
    std::unique_ptr<NulvaEnvironment> environment;
    AppPreferences preferences;
    LoginItemService loginItem;
    AppWindowShell shell{&preferences, &loginItem};
    platform::FakeAppPort app;
    std::unique_ptr<OnboardingWindowController> controller;
    int closes = 0;

private:
    platform::AppPort* m_previousApp;
    bool m_previousReduceMotion;
};

} // namespace test
} // namespace nulva
