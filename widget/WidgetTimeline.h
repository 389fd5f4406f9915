#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"
#include "widget/NulvaWidgetProvider.h"

namespace nulva {

// The widget host's timeline on the main run loop: an entry at start and at each reload
// date, which is a wall-clock date (after a suspend or a clock change the reload comes as
// soon as the date has passed), and at once when the application asks for its kind.
class WidgetTimeline {
public:
    // Reload requests closer together than this cost one read.
    static constexpr double burstWindow = 0.2;

    using Provide = std::function<NulvaWidgetProvider::Timeline(platform::Date now)>;
    using Show = std::function<void(const NulvaWidgetProvider::Timeline& timeline)>;

    WidgetTimeline(Provide provide, Show show);
    ~WidgetTimeline();

    WidgetTimeline(const WidgetTimeline&) = delete;
    WidgetTimeline& operator=(const WidgetTimeline&) = delete;

    // The first entry, now.
    void start();
    // The application's ReloadTimelines(kind): a re-read for this widget's kind, nothing for
    // any other.
    void reloadTimelines(const std::string& kind);
    // The wall clock was set, or the machine woke: the reload date is waited for anew.
    void clockChanged();

    // Entries made so far (each one read of the file).
    std::size_t reads() const { return m_reads; }
    std::optional<platform::Date> reloadDate() const { return m_reloadDate; }

private:
    void reload();
    void arm();

    Provide m_provide;
    Show m_show;
    std::optional<platform::Date> m_reloadDate;
    platform::TimerToken m_timer;
    platform::TimerToken m_burst;
    std::size_t m_reads = 0;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
