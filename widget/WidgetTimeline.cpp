/*
 * Each reload asks for a timeline, arms a timer for its reload date and shows it; the timer then
 * runs the same step again.
 */
#include "widget/WidgetTimeline.h"

#include <utility>

namespace nulva {

WidgetTimeline::WidgetTimeline(Provide provide, Show show)
    : m_provide(std::move(provide))
    , m_show(std::move(show))
{
}

WidgetTimeline::~WidgetTimeline()
{
    m_lifetime.end();
}

void WidgetTimeline::start()
{
    reload();
}

void WidgetTimeline::reloadTimelines(const std::string& kind)
{
    if (kind != NulvaWidgetProvider::kind || m_burst.isActive())
        return;
    // Requests made while this timer waits are dropped, as the one read at its end covers them.
    m_burst = platform::RunLoop::main().postAfter(burstWindow, m_lifetime.whileAlive([this] {
        m_burst = platform::TimerToken();
        reload();
    }));
}

void WidgetTimeline::clockChanged()
{
    // Without a date, before the first reload, arm would dereference an empty optional.
    if (m_reloadDate)
        arm();
}

void WidgetTimeline::reload()
{
    ++m_reads;
    const NulvaWidgetProvider::Timeline timeline = m_provide(platform::RunLoop::main().now());
    m_reloadDate = timeline.reloadDate;
    arm();
    m_show(timeline);
}

void WidgetTimeline::arm()
{
    m_timer = platform::RunLoop::main().scheduleAt(*m_reloadDate, m_lifetime.whileAlive([this] { reload(); }));
}

} // namespace nulva
