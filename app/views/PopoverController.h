#pragma once

#include <functional>

class QWidget;

namespace nulva {

class NulvaEnvironment;
class PopoverRouter;
class SettingsPresenting;

// The popover's page tree for one presentation: the root view with the router and the
// environment's services, inside a NulvaLocalizedRoot (rebuilt in a new interface language or
// accessibility setting). settings, when given, opens the home page's settings (and the
// permissions tab for the banner's "open the settings" action, the desktop having no privacy
// page of its own); quit is the program's orderly quit for the home page's button. The
// caller owns the widget.
QWidget* makePopoverController(PopoverRouter& router, NulvaEnvironment& environment,
                               SettingsPresenting* settings = nullptr, std::function<void()> quit = {});

} // namespace nulva
