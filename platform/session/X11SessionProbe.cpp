/*
 * Asks the X server for idle time and display power over the shared connection. The constructor
 * finds out once which extensions exist, and each query then checks the connection, makes one
 * blocking round trip and checks again before trusting the reply.
 */
#include "platform/session/X11SessionProbe.h"

#include <memory>

#include <xcb/dpms.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include "platform/x11/X11Connection.h"

namespace platform {

namespace {

bool hasExtension(xcb_connection_t* connection, xcb_extension_t* extension)
{
    // The returned data belongs to xcb's cache and must not be freed.
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    return data && data->present;
}

} // namespace

X11SessionProbe::X11SessionProbe()
    : m_x(X11Connection::shared())
    , m_log("studio.quorvale.Nulva", "posture")
{
    if (!m_x) {
        m_log.notice("no X display, idle time and display power from X unknown");
        return;
    }
    xcb_connection_t* c = m_x->get();
    m_hasScreenSaver = hasExtension(c, &xcb_screensaver_id);
    // The extension has to be present before any of its requests is sent: xcb shuts down the whole
    // connection on a request for a missing one.
    if (hasExtension(c, &xcb_dpms_id)) {
        XcbReply<xcb_dpms_capable_reply_t> capable(xcb_dpms_capable_reply(c, xcb_dpms_capable(c), nullptr));
        m_hasDpms = capable && capable->capable;
    }
    m_x->repliesRead();
    if (!m_hasScreenSaver)
        m_log.notice("X server has no screen-saver extension, idle time from X unknown");
}

X11SessionProbe::~X11SessionProbe() = default;

bool X11SessionProbe::usable()
{
    if (!m_x)
        return false;
    if (m_x->isBroken()) {
        m_log.notice("X display lost, idle time and display power from X unknown");
        // Dropping the pointer makes later calls stop at the null check above, so the loss is
        // logged once.
        m_x.reset();
        return false;
    }
    return true;
}

std::optional<double> X11SessionProbe::idleSeconds()
{
    if (!usable() || !m_hasScreenSaver)
        return std::nullopt;
    xcb_connection_t* c = m_x->get();
    XcbReply<xcb_screensaver_query_info_reply_t> info(
        xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, m_x->root()), nullptr));
    m_x->repliesRead();
    if (!info || !usable())
        return std::nullopt;
    // The server counts milliseconds: 2500 becomes 2.5 seconds.
    return static_cast<double>(info->ms_since_user_input) / 1000.0;
}

std::optional<bool> X11SessionProbe::displaysAsleep()
{
    if (!usable() || !m_hasDpms)
        return std::nullopt;
    xcb_connection_t* c = m_x->get();
    XcbReply<xcb_dpms_info_reply_t> info(xcb_dpms_info_reply(c, xcb_dpms_info(c), nullptr));
    m_x->repliesRead();
    if (!info || !usable())
        return std::nullopt;
    // With power management switched off the level is ignored; otherwise standby, suspend and off
    // all count as asleep.
    return info->state && info->power_level != XCB_DPMS_DPMS_MODE_ON;
}

} // namespace platform
