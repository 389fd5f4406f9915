#pragma once

#include <functional>
#include <vector>

#include "pages/StatsPageModel.h"

namespace nulva::test {

// Keeps every request of the statistics page and answers them when the test says.
class RecordingDaysLoader final : public RecentDaysLoading {
public:
    void loadRecentDays(int count, std::function<void(std::vector<DayLog>)> done) override
    {
        counts.push_back(count);
        pending.push_back(std::move(done));
    }

    // Answers request index (0 = the first) with days.
    void answer(std::size_t index, std::vector<DayLog> days)
    {
        if (index < pending.size() && pending[index])
            pending[index](std::move(days));
    }

    std::vector<int> counts;
    std::vector<std::function<void(std::vector<DayLog>)>> pending;
};

} // namespace nulva::test
