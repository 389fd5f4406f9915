#include "app/views/PopoverController.h"

#include "app/AppWindowShell.h"
#include "app/views/popover/PopoverRootView.h"
#include "ui/pages/SettingsPresenting.h"
#include "ui/theme/NulvaLocalizedRoot.h"
#include "windows/views/WindowLanguage.h"

namespace nulva {

namespace {

QWidget* makeRootView(PopoverRouter& router, NulvaEnvironment& environment, SettingsPresenting* settings)
{
    auto* root = new PopoverRootView(router, environment);
    if (settings)
        root->setOpenPermissionsSettings([settings] { settings->show(SettingsTab::permissions); });
    return root;
}

} // namespace

QWidget* makePopoverController(PopoverRouter& router, NulvaEnvironment& environment, SettingsPresenting* settings)
{
    return new NulvaLocalizedRoot(windowLanguage(AppWindowShell::shared()), [&router, &environment, settings](const QLocale&) {
        return makeRootView(router, environment, settings);
    });
}

} // namespace nulva
