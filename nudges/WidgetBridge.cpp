/*
 * Condenses the current load and today's log into a snapshot, writes it to the container and tells
 * the widget when to reload. The timer and the debounced language and band changes all end in
 * publish(), which builds a fresh snapshot and compares it with the last one written. That last
 * snapshot is the shared state: it suppresses equal writes, decides on the reload, and moves
 * forward only after a successful write. Stopping clears it, so the next start writes and reloads
 * again.
 */
#include "nudges/WidgetBridge.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "nudges/WidgetCenter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/widgetkit/WidgetContainer.h"
#include "posture/NeckLoad.h"
#include "posture/TrackedState.h"
#include "ui/style/DayScore.h"
#include "ui/style/DayTimelineMath.h"
#include "ui/style/Formatting.h"

namespace nulva {

namespace {

const platform::Logger& widgetLog()
{
    static const platform::Logger log("studio.quorvale.Nulva", "widget");
    return log;
}

std::int64_t stripValue(const std::optional<TrackedState>& state)
{
    // Zero stands for a span without a state, which keeps it apart from the three tracked states.
    // The widget reads these numbers from the file, so changing one changes the meaning of the
    // strip.
    if (!state)
        return 0;
    switch (*state) {
    case TrackedState::upright:
        return 1;
    case TrackedState::drifting:
        return 2;
    case TrackedState::slouching:
        return 3;
    }
    return 0;
}

// Start of the next local day, where midnight may be skipped by a clock change; a day of
// 86,400 s when the calendar cannot say.
platform::Date nextDayStart(const platform::Calendar& calendar, platform::Date now)
{
    const platform::Date next = calendar.startOfTomorrow(now);
    if (next > now)
        return next;
    return calendar.startOfDay(now) + 86400;
}

} // namespace

WidgetBridge::WidgetBridge(Sources sources, WidgetCenter& center, Options options)
    : m_sources(std::move(sources))
    , m_center(center)
    , m_options(std::move(options))
{
}

WidgetBridge::~WidgetBridge()
{
    // Ends the guard around the timer and subscription callbacks before the members they use are
    // destroyed.
    m_lifetime.end();
}

std::string WidgetBridge::text(const std::string& key) const
{
    return m_options.localized ? m_options.localized(key) : platform::Bundle::main().localizedString(key);
}

WidgetSnapshot WidgetBridge::makeSnapshot(platform::Date now) const
{
    const platform::Calendar calendar = m_options.calendar ? m_options.calendar() : platform::Calendar::current();
    const DayLog& today = m_sources.today.value();
    const DayScore day(today.totals());
    const double load = m_sources.load.value();

    WidgetSnapshot snapshot;
    // The snapshot describes one day, so it expires when the next one starts. The new expiry after
    // midnight also makes needsReload() true by itself.
    snapshot.validUntil = nextDayStart(calendar, now);
    snapshot.score = day.score();
    // A day without a score shows a dash, and the numeric score stays empty and not zero.
    snapshot.scoreText = day.score() ? formatPercent(*day.score()) : "-";
    snapshot.headline = text(std::string(day.qualityKey()));
    // The band from the load as it is; the figure capped at 1.
    const NeckLoad::Band band = NeckLoad::band(load);
    // A load of 1.3 is stored as 1.0 and its text is made from that, while the band above still
    // comes from 1.3.
    snapshot.load = std::min(load, 1.0);
    snapshot.loadText = formatPercent(snapshot.load);
    snapshot.loadBand = static_cast<std::int64_t>(band);
    snapshot.loadBandTitle = text(std::string(NeckLoad::titleKey(band)));
    for (const auto& span : DayTimelineMath::segments(today.minutes, stripSpans, calendar.minuteOfDay(now)))
        snapshot.strip.push_back(stripValue(span));
    snapshot.todayLabel = text("today.title");
    snapshot.loadLabel = text("load.title");
    return snapshot;
}

bool WidgetBridge::needsReload(const std::optional<WidgetSnapshot>& previous, const WidgetSnapshot& next)
{
    if (!previous)
        return true;
    // 0.45 - 0.40 is a hair under 0.05 in doubles: a step that reads 0.05 counts as one.
    constexpr double tolerance = 1e-9;
    // Texts are compared as shown, so a score that moves without changing its rounded text causes
    // no reload. A load going from 0.62 to 0.65 in the same band is written to the file but does
    // not reload the widget on its own.
    return previous->scoreText != next.scoreText || previous->headline != next.headline
        || previous->loadBand != next.loadBand || previous->todayLabel != next.todayLabel
        || previous->validUntil != next.validUntil
        || std::abs(previous->load - next.load) >= reloadingLoadStep - tolerance;
}

void WidgetBridge::publish(platform::Date now)
{
    WidgetSnapshot snapshot = makeSnapshot(now);
    if (m_published && *m_published == snapshot)
        return;
    // Worked out before the write, since m_published is replaced below and the comparison needs
    // the earlier value.
    const bool reload = needsReload(m_published, snapshot);

    const auto fail = [](const std::string& why) {
        widgetLog().error("Could not write the widget snapshot: " + why);
    };
    // Without a data folder nothing was written: not published, tried again next time.
    if (!m_options.container) {
        fail("no data folder (neither XDG_DATA_HOME nor HOME is set)");
        return;
    }
    std::string why;
    const auto bytes = WidgetSnapshot::encode(snapshot, &why);
    if (!bytes) {
        fail(why);
        return;
    }
    const auto written = platform::WidgetContainer::writeSnapshot(*m_options.container, *bytes);
    if (!written) {
        fail(written.error);
        return;
    }
    // Reached only after a successful write. Each failure above returns with the old value in
    // place, so the next trigger sees a difference and tries again.
    m_published = std::move(snapshot);
    if (reload)
        m_center.reloadTimelines(widgetKind);
}

void WidgetBridge::start()
{
    if (m_timer.isActive())
        return;
    platform::RunLoop& loop = platform::RunLoop::main();
    m_timer = loop.scheduleRepeatingCoalesced(publishInterval, m_lifetime.whileAlive([this] {
        publish(platform::RunLoop::main().now());
    }));

    // Both streams are reduced to an empty value so that they can be merged, since publish() reads
    // the current state itself.
    const auto languageChanged = m_sources.language.removeDuplicates().map([](const std::string&) {
        return platform::Unit{};
    });
    // Duplicates are removed after mapping to the band, so load changes within one band pass no
    // event on and wait for the timer.
    const auto bandChanged = m_sources.load.publisher()
                                 .map([](double load) { return NeckLoad::band(load); })
                                 .removeDuplicates()
                                 .map([](NeckLoad::Band) { return platform::Unit{}; });
    // One debounce after the merge turns a language and a band change within half a second into a
    // single write. The language's value on subscription also triggers one publish shortly after
    // start, which writes nothing if the snapshot is still equal.
    platform::merge(languageChanged, bandChanged)
        .debounce(changeDebounce)
        .sink(m_lifetime.whileAlive([this](const platform::Unit&) { publish(platform::RunLoop::main().now()); }))
        .store(m_cancellables);

    publish(loop.now());
}

void WidgetBridge::stop()
{
    m_timer.cancel();
    m_cancellables.clear();
    // Forgotten along with the file, otherwise an unchanged snapshot after a restart would count
    // as already written and the file would stay missing.
    m_published.reset();
    m_center.removeSnapshotFile();
    // Asked for after the file is removed, so that the widget does not load the old snapshot
    // again.
    m_center.reloadTimelines(widgetKind);
}

} // namespace nulva
