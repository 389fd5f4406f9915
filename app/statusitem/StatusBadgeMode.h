#pragma once

#include <optional>

namespace nulva {

// The small mark at the tray head's top right: the running exercise's progress as a pie, a
// dot while a break is due, or nothing.
struct StatusBadgeMode {
    enum class Kind {
        progress,
        hidden,
        due,
    };

    Kind kind = Kind::hidden;
    // Share done, for progress only.
    double progress = 0;

    static StatusBadgeMode hidden() { return {}; }
    static StatusBadgeMode due() { return {Kind::due, 0}; }
    static StatusBadgeMode progressOf(double done) { return {Kind::progress, done}; }

    // The pie while an exercise reports progress (a non-finite one counts as none), else the
    // dot when a break is due.
    static StatusBadgeMode forState(std::optional<double> exerciseProgress, bool exerciseDue);

    bool isVisible() const { return kind != Kind::hidden; }
    // Progress values compared as numbers; the other kinds carry none.
    bool operator==(const StatusBadgeMode& other) const;
};

} // namespace nulva
