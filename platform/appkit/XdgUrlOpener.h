#pragma once

#include <string>
#include <string_view>

#include "platform/appkit/UrlOpener.h"

namespace platform {

// Opens http, https, mailto and file URLs with the desktop's xdg-open: spawned directly
// (no shell), the URL as its one argument, the child reaped on a thread of its own. Other
// schemes, and text with control characters, are refused with a log line.
class XdgUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override;

    // Whether url may be handed to the desktop.
    static bool isOpenable(std::string_view url);
};

} // namespace platform
