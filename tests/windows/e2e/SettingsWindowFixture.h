#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app/AppPreferences.h"
#include "app/AppWindowShell.h"
#include "app/LoginItemService.h"
#include "app/NulvaEnvironment.h"
#include "services/ActivationPolicyCoordinator.h"
#include "windows/SettingsWindowPresenter.h"

namespace nulva {

class SettingsWindowView;

namespace test {

// The settings window as the program opens it: onboarding done, the program's own services over
// the scratch folders (motion and sound faked: previews counted in plays), the stored
// preferences and the real login item, and the menu commands in the window.
class SettingsWindowFixture : public ::testing::Test {
protected:
    SettingsWindowFixture();
    // With some of the backends put in other hands before the services are built.
    explicit SettingsWindowFixture(const std::function<void(NulvaEnvironment::Backends&)>& adjust);
    ~SettingsWindowFixture() override;

    // The settings window on screen, if any.
    SettingsWindowView* view() const;

    int plays = 0;
    std::unique_ptr<NulvaEnvironment> environment;
    AppPreferences preferences;
    LoginItemService loginItem;
    AppWindowShell shell{&preferences, &loginItem};
    ravozozerir::ActivationPolicyCoordinator policy;
    SettingsWindowPresenter presenter;
};

} // namespace test
} // namespace nulva
