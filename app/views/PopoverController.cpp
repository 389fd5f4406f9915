#include "app/views/PopoverController.h"

#include "app/SettingsPresenting.h"
#include "app/popover/PopoverRootView.h"
#include "app/views/NulvaLocalizedRoot.h"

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
    return new NulvaLocalizedRoot(
        [&router, &environment, settings](const QLocale&) { return makeRootView(router, environment, settings); });
}

} // namespace nulva
