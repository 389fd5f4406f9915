#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "widget/NulvaWidgetEntry.h"

namespace nulva {

// Turns the snapshot file into widget entries and says when to ask again. Keeps nothing
// between calls: every entry reads and decodes the file afresh. Never writes, never makes
// the container folder.
class NulvaWidgetProvider {
public:
    // The kind the application's reload requests name.
    static constexpr const char* kind = "NulvaWidget";
    // How long a widget waits before it asks again by itself, seconds.
    static constexpr double reloadInterval = 900;

    // Whether Nulva, the snapshot's writer, runs: its name on the session bus has an owner or
    // none; unknown without a bus or an answer.
    enum class Writer {
        unknown,
        running,
        gone,
    };

    // A timeline of one entry and the date after which to ask for the next.
    struct Timeline {
        NulvaWidgetEntry entry;
        platform::Date reloadDate;
    };

    // Reads container/widget-snapshot.json; no container (none, or a folder that is not
    // there) makes every entry waitingForApp.
    explicit NulvaWidgetProvider(std::optional<std::filesystem::path> container);
    // Reads a given snapshot file instead, its folder standing for the container.
    static NulvaWidgetProvider forFile(const std::filesystem::path& file);

    // The entry for date: waitingForApp without a container or a readable, decodable file;
    // stale from the snapshot's validUntil on; else ready. why, when given, tells what made
    // the entry waiting.
    NulvaWidgetEntry makeEntry(platform::Date date, std::string* why = nullptr) const;
    // The sample, dated now; never reads the file.
    NulvaWidgetEntry placeholder(platform::Date now) const;
    // A gallery preview shows the sample; otherwise makeEntry.
    NulvaWidgetEntry snapshot(platform::Date now, bool isPreview) const;
    // makeEntry for now with its reload date.
    Timeline timeline(platform::Date now, std::string* why = nullptr) const;
    // The same, except that a writer known to be gone makes the entry waitingForApp whatever
    // the file holds: a killed Nulva leaves its last snapshot behind.
    Timeline timeline(platform::Date now, Writer writer, std::string* why = nullptr) const;

    // A ready entry reloads at its validUntil when that comes before now + reloadInterval (a
    // tie takes now + reloadInterval); every other entry at now + reloadInterval.
    static platform::Date reloadDate(const NulvaWidgetEntry& entry, platform::Date now);

    // The widget's own sample day, its four texts looked up anew each time; it never goes stale.
    static WidgetSnapshot placeholderSnapshot();

private:
    std::optional<std::filesystem::path> m_container;
    std::string m_fileName;
};

} // namespace nulva
