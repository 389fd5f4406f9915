#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nudges/NudgeService.h"
#include "platform/combine/Combine.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"
#include "posture/DayLog.h"
#include "widget/WidgetSnapshot.h"

namespace nulva {

class WidgetCenter;

// Keeps the desktop widget's snapshot: today's history and the current neck load condensed
// into a WidgetSnapshot, written to "widget-snapshot.json" in the app-group container when it
// changed, and the widget asked to reload when the change is one it should show at once.
// Publishes at start, every 60 s, and 500 ms after the interface language or the load band
// changed. Main thread only.
class WidgetBridge final : public NudgeService {
public:
    static constexpr double publishInterval = 60;
    static constexpr double changeDebounce = 0.5;
    static constexpr int stripSpans = 32;
    // A load step that reloads the widget by itself.
    static constexpr double reloadingLoadStep = 0.05;

    // What the snapshot is made of: the engine's load, the history's today, the interface
    // language (its publisher delivers the current value on subscription).
    struct Sources {
        const platform::Published<double>& load;
        const platform::Published<DayLog>& today;
        platform::Publisher<std::string> language;
    };

    struct Options {
        // The app-group container; none when there is no data folder, which makes every write
        // fail (logged; retried at the next trigger).
        std::optional<std::filesystem::path> container;
        // The text of a key in the interface language; the main bundle's by default.
        std::function<std::string(const std::string& key)> localized;
        // The calendar of "today"; the system's, read at each use, by default.
        std::function<platform::Calendar()> calendar;
    };

    WidgetBridge(Sources sources, WidgetCenter& center, Options options);
    ~WidgetBridge() override;

    WidgetBridge(const WidgetBridge&) = delete;
    WidgetBridge& operator=(const WidgetBridge&) = delete;

    // Arms the timer, follows the language and the load band, publishes now; nothing when started.
    void start() override;
    // Stops timer and subscription, forgets what was published, deletes the file, reloads the widget.
    void stop() override;

    // Writes the snapshot for now when it differs from the last one written, then reloads the
    // widget when the change asks for it. A failed write is logged and changes nothing.
    void publish(platform::Date now);
    WidgetSnapshot makeSnapshot(platform::Date now) const;

    // The last snapshot written successfully since start.
    const std::optional<WidgetSnapshot>& published() const { return m_published; }

    // Whether a widget that shows previous must reload to show next: nothing shown yet, or a
    // changed score text, headline, load band, day label or expiry, or a load step of 0.05.
    static bool needsReload(const std::optional<WidgetSnapshot>& previous, const WidgetSnapshot& next);

private:
    std::string text(const std::string& key) const;

    Sources m_sources;
    WidgetCenter& m_center;
    Options m_options;
    std::vector<platform::AnyCancellable> m_cancellables;
    platform::TimerToken m_timer;
    std::optional<WidgetSnapshot> m_published;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
