#pragma once

namespace platform {
class PortalSettings;
}

namespace nulva {

class AccessibilityOptions;

// The desktop's accessibility display options as the views follow them: reduce motion (the
// animations switch) and increased contrast (high contrast), read from the settings portal
// now and on each change, each change announced once. The portal outlives the following.
void followDesktopDisplayOptions(platform::PortalSettings& portal, AccessibilityOptions& options);

} // namespace nulva
