#pragma once

#include "pages/StatsPageModel.h"

namespace nulva {

class HistoryStore;

// The statistics page's days from the history store, read off the main thread.
class HistoryRecentDays final : public RecentDaysLoading {
public:
    // history outlives this.
    explicit HistoryRecentDays(HistoryStore& history);

    void loadRecentDays(int count, std::function<void(std::vector<DayLog>)> done) override;

private:
    HistoryStore& m_history;
};

} // namespace nulva
