#include "app/views/PopoverController.h"

#include "app/views/NulvaLocalizedRoot.h"
#include "app/views/popover/PopoverRootView.h"
#include "ui/pages/SettingsPresenting.h"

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
