#pragma once

#include <optional>

#include "platform/foundation/Date.h"
#include "widget/WidgetSnapshot.h"

namespace nulva {

// What one entry of the widget shows.
class NulvaWidgetState {
public:
    enum class Kind {
        // A valid, unexpired snapshot to draw.
        ready,
        // No usable snapshot: no container, no file, an unreadable or undecodable one.
        waitingForApp,
        // A snapshot was read but its day is over.
        stale,
    };

    static NulvaWidgetState ready(WidgetSnapshot snapshot);
    static NulvaWidgetState waitingForApp();
    static NulvaWidgetState stale();

    Kind kind() const { return m_kind; }
    // The snapshot of a ready state, else null.
    const WidgetSnapshot* snapshot() const { return m_snapshot ? &*m_snapshot : nullptr; }

    bool operator==(const NulvaWidgetState&) const = default;

private:
    Kind m_kind = Kind::waitingForApp;
    std::optional<WidgetSnapshot> m_snapshot;
};

// One timeline entry: the moment it describes (when it was made) and its state.
struct NulvaWidgetEntry {
    platform::Date date;
    NulvaWidgetState state;

    bool operator==(const NulvaWidgetEntry&) const = default;
};

} // namespace nulva
