#include "platform/appkit/UrlOpener.h"

#include <atomic>

#include "platform/appkit/XdgUrlOpener.h"

namespace platform {

namespace {
std::atomic<UrlOpener*> g_installed{nullptr};
}

UrlOpener& UrlOpener::shared()
{
    if (UrlOpener* opener = g_installed.load())
        return *opener;
    static auto* desktop = new XdgUrlOpener;
    return *desktop;
}

UrlOpener* UrlOpener::setShared(UrlOpener* opener)
{
    return g_installed.exchange(opener);
}

} // namespace platform
