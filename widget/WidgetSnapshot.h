#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"

namespace nulva {

// The day as the desktop widget draws it: what the application writes into
// "widget-snapshot.json" and the widget reads back. Equal field by field (doubles exactly).
// Its texts are already in the application's interface language.
struct WidgetSnapshot {
    // Start of the next local day; from then on the widget calls the snapshot stale.
    platform::Date validUntil;
    // Share of today's tracked time upright or drifting, 0 ... 1; none below 60 s tracked.
    std::optional<double> score;
    std::string scoreText;
    std::string headline;
    // The neck load, capped at 1.
    double load = 0;
    std::string loadText;
    // 0 fresh, 1 building, 2 tired, 3 sore.
    std::int64_t loadBand = 0;
    std::string loadBandTitle;
    // Today in spans, oldest first: 0 untracked, 1 upright, 2 drifting, 3 slouching.
    std::vector<std::int64_t> strip;
    std::string todayLabel;
    std::string loadLabel;

    bool operator==(const WidgetSnapshot&) const = default;

    // Why a file is no snapshot.
    struct Refusal {
        enum class Kind {
            notJSON,
            notAnObject,
            missing,
            mistyped,
            badDate,
        };
        Kind kind = Kind::notJSON;
        // The key at fault, for missing, mistyped and badDate.
        std::string key;

        std::string describe() const;
    };

    // One compact JSON object, keys in field order, "score" left out when absent, doubles in
    // their shortest exact form, validUntil as "YYYY-MM-DDTHH:MM:SSZ". Nothing, with the
    // reason, for a number that is not finite or a date no year 0000 ... 9999 can write.
    static std::optional<std::string> encode(const WidgetSnapshot& snapshot, std::string* why = nullptr);

    // Reads what encode writes, strictly: every key but "score" present with its JSON type
    // (texts strings, load a finite number, loadBand and the strip's values integers),
    // "score" a finite number, null or absent, validUntil RFC 3339 with whole seconds and a
    // zone ("Z" or ±hh:mm). Unknown keys are ignored; anything else refused with the reason.
    static std::optional<WidgetSnapshot> decode(std::string_view bytes, Refusal* why = nullptr);
};

} // namespace nulva
