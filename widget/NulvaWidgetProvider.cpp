/*
 * Builds the widget's entries by passing the snapshot file through a chain of checks: folder,
 * read, decode, expiry. The first check that fails settles the state, and the later ones rely on
 * the earlier having passed. Both timelines put their entry through reloadDate, which looks inside
 * the state for a snapshot and so treats waiting and stale alike. The placeholder path skips the
 * file entirely.
 */
#include "widget/NulvaWidgetProvider.h"

#include <system_error>
#include <utility>

#include "platform/widgetkit/WidgetContainer.h"
#include "widget/WidgetStrings.h"

namespace nulva {

NulvaWidgetState NulvaWidgetState::ready(WidgetSnapshot snapshot)
{
    NulvaWidgetState state;
    state.m_kind = Kind::ready;
    state.m_snapshot = std::move(snapshot);
    return state;
}

NulvaWidgetState NulvaWidgetState::waitingForApp()
{
    return NulvaWidgetState();
}

NulvaWidgetState NulvaWidgetState::stale()
{
    NulvaWidgetState state;
    state.m_kind = Kind::stale;
    return state;
}

NulvaWidgetProvider::NulvaWidgetProvider(std::optional<std::filesystem::path> container)
    : m_container(std::move(container))
    , m_fileName(platform::WidgetContainer::snapshotFileName)
{
}

NulvaWidgetProvider NulvaWidgetProvider::forFile(const std::filesystem::path& file)
{
    // A bare name such as day.json has an empty parent path, which is_directory would not accept
    // as a folder, so the current folder stands in.
    NulvaWidgetProvider provider(file.has_parent_path() ? file.parent_path() : std::filesystem::path("."));
    provider.m_fileName = file.filename().string();
    return provider;
}

NulvaWidgetEntry NulvaWidgetProvider::makeEntry(platform::Date date, std::string* why) const
{
    const auto waiting = [&](std::string reason) {
        if (why)
            *why = std::move(reason);
        return NulvaWidgetEntry{date, NulvaWidgetState::waitingForApp()};
    };
    // With an error code is_directory answers a failed lookup with false instead of throwing, so
    // such a folder counts as missing.
    std::error_code error;
    if (!m_container || !std::filesystem::is_directory(*m_container, error))
        return waiting("no container folder");
    const auto read = platform::WidgetContainer::readSnapshot(*m_container / m_fileName);
    if (!read.ok)
        return waiting(read.notFound ? "no snapshot file" : "snapshot unreadable: " + read.error);
    WidgetSnapshot::Refusal refusal;
    auto snapshot = WidgetSnapshot::decode(read.bytes, &refusal);
    if (!snapshot)
        return waiting("snapshot refused: " + refusal.describe());
    // From here on why stays as the caller left it: stale and ready entries give no reason.
    if (date >= snapshot->validUntil)
        return NulvaWidgetEntry{date, NulvaWidgetState::stale()};
    return NulvaWidgetEntry{date, NulvaWidgetState::ready(std::move(*snapshot))};
}

NulvaWidgetEntry NulvaWidgetProvider::placeholder(platform::Date now) const
{
    return NulvaWidgetEntry{now, NulvaWidgetState::ready(placeholderSnapshot())};
}

NulvaWidgetEntry NulvaWidgetProvider::snapshot(platform::Date now, bool isPreview) const
{
    return isPreview ? placeholder(now) : makeEntry(now);
}

NulvaWidgetProvider::Timeline NulvaWidgetProvider::timeline(platform::Date now, std::string* why) const
{
    NulvaWidgetEntry entry = makeEntry(now, why);
    // Taken before the entry is moved into the Timeline, because reloadDate needs the snapshot
    // still inside it.
    const platform::Date reload = reloadDate(entry, now);
    return Timeline{std::move(entry), reload};
}

NulvaWidgetProvider::Timeline NulvaWidgetProvider::timeline(platform::Date now, Writer writer, std::string* why) const
{
    // Unknown is treated like running: unless the writer is known to be gone, the file decides.
    if (writer != Writer::gone)
        return timeline(now, why);
    if (why)
        *why = "Nulva is not running";
    NulvaWidgetEntry entry{now, NulvaWidgetState::waitingForApp()};
    const platform::Date reload = reloadDate(entry, now);
    return Timeline{std::move(entry), reload};
}

platform::Date NulvaWidgetProvider::reloadDate(const NulvaWidgetEntry& entry, platform::Date now)
{
    const platform::Date fallback = now + reloadInterval;
    // With now at 12:00 the fallback is 12:15: a snapshot valid until 12:05 reloads at 12:05, one
    // valid until 12:40 at 12:15.
    if (const WidgetSnapshot* snapshot = entry.state.snapshot(); snapshot && snapshot->validUntil < fallback)
        return snapshot->validUntil;
    return fallback;
}

WidgetSnapshot NulvaWidgetProvider::placeholderSnapshot()
{
    WidgetSnapshot sample;
    sample.validUntil = platform::Date::distantFuture();
    sample.score = 0.86;
    sample.scoreText = "86%";
    sample.headline = WidgetStrings::localized("widget.placeholder.headline");
    sample.load = 0.34;
    sample.loadText = "34%";
    sample.loadBand = 1;
    sample.loadBandTitle = WidgetStrings::localized("widget.placeholder.band");
    // 32 values, which WidgetLook::stripBar turns into green bars for 1, amber for 2, red for 3
    // and low track bars for 0.
    sample.strip = {1, 1, 1, 2, 1, 1, 0, 0, 1, 1, 1, 1, 2, 3, 1, 1, 1, 1, 1, 2, 1, 1, 0, 1, 1, 1, 2, 2, 1, 1, 1, 1};
    sample.todayLabel = WidgetStrings::localized("widget.placeholder.today");
    sample.loadLabel = WidgetStrings::localized("widget.placeholder.load");
    return sample;
}

} // namespace nulva
