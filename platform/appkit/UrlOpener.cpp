/*
 * Keeps the process-wide opener in an atomic pointer; without one, an XdgUrlOpener is made on
 * first use and never deleted.
 */
#include "platform/appkit/UrlOpener.h"

#include <atomic>

#include "platform/appkit/XdgUrlOpener.h"

namespace platform {

namespace {
std::atomic<UrlOpener*> g_installedOpener{nullptr};
}

UrlOpener& UrlOpener::shared()
{
    if (UrlOpener* opener = g_installedOpener.load())
        return *opener;
    static auto* desktop = new XdgUrlOpener;
    return *desktop;
}

UrlOpener* UrlOpener::setShared(UrlOpener* opener)
{
    return g_installedOpener.exchange(opener);
}

} // namespace platform
