#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/JsonDepth.h"

namespace ravozozerir {

// The backend's switches for one application, as decoded from its JSON document.
struct RemoteConfigPayload {
    // Review-prompt settings; every member required once the object is present.
    struct ReviewPrompt {
        bool enabled = true;
        std::int64_t afterDays = 15;
        std::int64_t minUseDays = 5;
        std::int64_t repeatAfterDays = 30;
        std::int64_t maxPrompts = 3;

        static ReviewPrompt defaults() { return ReviewPrompt{}; }
        bool operator==(const ReviewPrompt&) const = default;
    };

    struct Telemetry {
        bool enabled = true;
        bool operator==(const Telemetry&) const = default;
    };

    std::map<std::string, bool> features;
    Telemetry telemetry;
    std::optional<ReviewPrompt> reviewPrompt;

    // No features, telemetry on, no review-prompt settings.
    static RemoteConfigPayload defaults() { return RemoteConfigPayload{}; }

    // The review-prompt settings when present, the defaults otherwise.
    ReviewPrompt effectiveReviewPrompt() const;

    // Strict: a missing required key, a wrong type, an integer that is not an exact
    // signed 64-bit value, a document that is not an object, nesting beyond a sane depth,
    // invalid UTF-8 or a body over the size cap reject the whole document. Keys not
    // listed are ignored at every level.
    static std::optional<RemoteConfigPayload> decode(std::string_view bytes);
    // The same keys; "reviewPrompt" left out when absent.
    std::string encode() const;

    bool operator==(const RemoteConfigPayload&) const = default;

    // As much as the cache file may hold: a document accepted is one the next start can read back.
    static constexpr std::size_t maxDocumentBytes = 1024 * 1024;
    static constexpr std::size_t maxNestingDepth = platform::maxJsonDepth;
};

} // namespace ravozozerir
