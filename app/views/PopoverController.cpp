/*
 * Builds the popover's widget tree through a lambda handed to NulvaLocalizedRoot, which makes a
 * root view from the router, environment, settings and quit callback it has captured.
 */
#include "app/views/PopoverController.h"

#include "app/AppWindowShell.h"
#include "app/views/popover/PopoverRootView.h"
#include "pages/SettingsPresenting.h"
#include "ui/theme/NulvaLocalizedRoot.h"
#include "windows/views/WindowLanguage.h"

namespace nulva {

namespace {

QWidget* makeRootView(PopoverRouter& router, NulvaEnvironment& environment, SettingsPresenting* settings,
                      const std::function<void()>& quit)
{
    // Without settings the two-argument constructor is used, and quit goes no further.
    auto* root = settings ? new PopoverRootView(router, environment, *settings, quit)
                          : new PopoverRootView(router, environment);
    if (settings)
        root->setOpenPermissionsSettings([settings] { settings->show(SettingsTab::permissions); });
    return root;
}

} // namespace

QWidget* makePopoverController(PopoverRouter& router, NulvaEnvironment& environment, SettingsPresenting* settings,
                               std::function<void()> quit)
{
    // The lambda holds router and environment by reference and settings as a bare pointer, so they
    // must outlive the returned widget; quit is moved in.
    return new NulvaLocalizedRoot(windowLanguage(AppWindowShell::shared()),
                                  [&router, &environment, settings, quit = std::move(quit)](const QLocale&) {
                                      return makeRootView(router, environment, settings, quit);
                                  });
}

} // namespace nulva
