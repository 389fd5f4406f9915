#pragma once

#include <string>

namespace platform {

// Hands a URL to the desktop (the user's browser, mail program or file manager).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // The installed opener, or the desktop's (xdg-open).
    static UrlOpener& shared();
    static UrlOpener* setShared(UrlOpener* opener);

    // Fire and forget: true when the URL was handed over, false when refused or the
    // hand-over failed.
    virtual bool open(const std::string& url) = 0;
};

} // namespace platform
