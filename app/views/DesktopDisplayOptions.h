#pragma once

namespace platform {
class PortalSettings;
}

namespace nulva {

class AccessibilityOptions;

// The desktop's accessibility display options as the views follow them: reduce motion (the
// animations switch) and increased contrast (high contrast), as the settings portal knows them
// now and on each change (a fetch's late answer included), each change announced once. The
// portal outlives the following.
void followDesktopDisplayOptions(platform::PortalSettings& portal, AccessibilityOptions& options);

} // namespace nulva
