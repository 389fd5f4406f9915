#pragma once

namespace platform {

// Posted on the default notification centre when a bundle's setLanguage changes its language,
// for what keeps a text it has laid out.
inline constexpr const char* bundleLanguageChangedNotification = "platform.bundle.languageChanged";

} // namespace platform
