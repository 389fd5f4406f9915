/*
 * Forwards a request for recent days, with its callback, to the history store and keeps no days
 * itself.
 */
#include "pages/HistoryRecentDays.h"

#include <utility>

#include "posture/HistoryStore.h"

namespace nulva {

HistoryRecentDays::HistoryRecentDays(HistoryStore& history)
    : m_history(history)
{
}

void HistoryRecentDays::loadRecentDays(int count, std::function<void(std::vector<DayLog>)> done)
{
    m_history.recentDaysInBackground(count, std::move(done));
}

} // namespace nulva
