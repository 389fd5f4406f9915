#include "platform/session/X11SessionProbe.h"

#include <atomic>
#include <map>
#include <mutex>

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

namespace platform {

namespace {

// Xlib ends the process when a connection breaks unless told otherwise; a lost X server
// only costs us idle time and display power.
std::mutex& lostMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<Display*, bool>& lostDisplays()
{
    static std::map<Display*, bool> displays;
    return displays;
}

void onConnectionLost(Display* display, void*)
{
    std::lock_guard lock(lostMutex());
    lostDisplays()[display] = true;
}

bool isLost(Display* display)
{
    std::lock_guard lock(lostMutex());
    auto it = lostDisplays().find(display);
    return it != lostDisplays().end() && it->second;
}

void forget(Display* display)
{
    std::lock_guard lock(lostMutex());
    lostDisplays().erase(display);
}

} // namespace

X11SessionProbe::X11SessionProbe()
    : m_log("studio.quorvale.Nulva", "posture")
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        m_log.notice("no X display, idle time and display power from X unknown");
        return;
    }
    XSetIOErrorExitHandler(m_display, &onConnectionLost, nullptr);
    int eventBase = 0;
    int errorBase = 0;
    m_hasScreenSaver = XScreenSaverQueryExtension(m_display, &eventBase, &errorBase);
    m_hasDpms = DPMSQueryExtension(m_display, &eventBase, &errorBase) && DPMSCapable(m_display);
    if (!m_hasScreenSaver)
        m_log.notice("X server has no screen-saver extension, idle time from X unknown");
}

X11SessionProbe::~X11SessionProbe()
{
    if (!m_display)
        return;
    if (!isLost(m_display))
        XCloseDisplay(m_display);
    forget(m_display);
}

bool X11SessionProbe::usable()
{
    if (!m_display)
        return false;
    if (isLost(m_display)) {
        m_log.notice("X display lost, idle time and display power from X unknown");
        forget(m_display);
        // Xlib cannot close a broken connection cleanly; it is left behind.
        m_display = nullptr;
        return false;
    }
    return true;
}

std::optional<double> X11SessionProbe::idleSeconds()
{
    if (!usable() || !m_hasScreenSaver)
        return std::nullopt;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info)
        return std::nullopt;
    std::optional<double> seconds;
    if (XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), info))
        seconds = static_cast<double>(info->idle) / 1000.0;
    XFree(info);
    if (!usable())
        return std::nullopt;
    return seconds;
}

std::optional<bool> X11SessionProbe::displaysAsleep()
{
    if (!usable() || !m_hasDpms)
        return std::nullopt;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    if (!DPMSInfo(m_display, &level, &enabled) || !usable())
        return std::nullopt;
    return enabled && level != DPMSModeOn;
}

} // namespace platform
