#pragma once

#include <functional>

#include "nudges/ExerciseCoordinating.h"
#include "nudges/PopoverRoute.h"
#include "nudges/StatsRange.h"
#include "platform/combine/Combine.h"

namespace nulva {

// The popover's navigation: which page shows and which period the statistics page starts
// with. Every page and entry point changes the page through go(). Main thread only.
class PopoverRouter {
public:
    // exercises is the shared coordinator; it outlives the router.
    explicit PopoverRouter(ExerciseCoordinating& exercises);
    PopoverRouter(const PopoverRouter&) = delete;
    PopoverRouter& operator=(const PopoverRouter&) = delete;

    const platform::Published<PopoverRoute>& route() const { return m_route; }
    const platform::Published<StatsRange>& statsRange() const { return m_statsRange; }
    void setStatsRange(StatsRange range) { m_statsRange.set(range); }
    // Direction of the last page change, for the slide; not published.
    bool isForward() const { return m_isForward; }

    // Nothing at all when target is the current page. Going home resets the range first, so
    // the home page never hands a stale period to the next statistics visit.
    void go(PopoverRoute target);

    // Before each presentation: back to today's range, a finished session closed, then the
    // player while a session remains, else home.
    void prepareForShow();

    ExerciseCoordinating& exercises() const { return m_exercises; }

    // Closes the popover; installed by the status item.
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }
    const std::function<void()>& onClose() const { return m_onClose; }

private:
    ExerciseCoordinating& m_exercises;
    platform::Published<PopoverRoute> m_route{PopoverRoute::home};
    platform::Published<StatsRange> m_statsRange{StatsRange::today};
    bool m_isForward = true;
    std::function<void()> m_onClose;
};

} // namespace nulva
