/*
 * Seeds the shared options from the portal, then keeps them current through callbacks that store a
 * value before announcing it.
 */
#include "app/views/DesktopDisplayOptions.h"

#include "platform/portal/qt/PortalSettings.h"
#include "ui/style/AccessibilityOptions.h"

namespace nulva {

void followDesktopDisplayOptions(platform::PortalSettings& portal, AccessibilityOptions& options)
{
    // No answer yet counts as off.
    options.reduceMotion = portal.reduceMotionNow().value_or(false);
    options.increasedContrast = portal.highContrastNow().value_or(false);
    // Captured by reference: options must outlive these callbacks.
    portal.onReduceMotionChanged = [&options](bool reduce) {
        options.reduceMotion = reduce;
        options.displayOptionsChanged.send(platform::Unit{});
    };
    portal.onHighContrastChanged = [&options](bool high) {
        options.increasedContrast = high;
        options.displayOptionsChanged.send(platform::Unit{});
    };
    portal.watch();
}

} // namespace nulva
