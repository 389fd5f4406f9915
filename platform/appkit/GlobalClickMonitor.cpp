/*
 * Holds the installed click monitor in an atomic pointer, with a fallback that drops the handler
 * and gives no token.
 */
#include "platform/appkit/GlobalClickMonitor.h"

#include <atomic>

namespace platform {

namespace {

class NoClickMonitor final : public GlobalClickMonitor {
public:
    std::optional<Token> addMonitor(Handler) override { return std::nullopt; }
    void removeMonitor(Token) override {}
};

std::atomic<GlobalClickMonitor*> g_installedMonitor{nullptr};

} // namespace

GlobalClickMonitor& GlobalClickMonitor::shared()
{
    if (GlobalClickMonitor* monitor = g_installedMonitor.load())
        return *monitor;
    // Never deleted, so references to it stay valid until the process ends.
    static auto* none = new NoClickMonitor;
    return *none;
}

GlobalClickMonitor* GlobalClickMonitor::setShared(GlobalClickMonitor* monitor)
{
    // Hands back the previous monitor, or null.
    return g_installedMonitor.exchange(monitor);
}

} // namespace platform
