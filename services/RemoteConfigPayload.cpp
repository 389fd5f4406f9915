/*
 * Converts the switches between JSON text and RemoteConfigPayload. decode is all or nothing: one
 * wrong or missing required value refuses the whole document, so callers do not see a half-read
 * payload. The helpers return nullopt for a missing key and a wrong type alike, and decode passes
 * that on. encode writes the same three sections, so that decode can read its output back.
 */
#include "services/RemoteConfigPayload.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace ravozozerir {

namespace {

using nlohmann::json;

std::optional<std::int64_t> exactInt64(const json& value)
{
    // is_number_integer also holds for unsigned values, which need the range check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        // 9223372036854775807 still fits; one more is refused instead of wrapping to a negative
        // number.
        if (n > std::uint64_t(INT64_MAX))
            return std::nullopt;
        return std::int64_t(n);
    }
    if (value.is_number_float()) {
        // A whole number written as a fraction is accepted: 30.0 gives 30, while 30.5 is refused.
        const double d = value.get<double>();
        // 2^63 is the first double beyond the range; -2^63 is inside it.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return std::int64_t(d);
    }
    return std::nullopt;
}

std::optional<bool> requiredBool(const json& object, const char* key)
{
    const auto it = object.find(key);
    // No conversion: 1 or "true" is refused just like a missing key.
    if (it == object.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

std::optional<std::int64_t> requiredInt(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    return exactInt64(*it);
}

std::optional<RemoteConfigPayload::ReviewPrompt> decodeReviewPrompt(const json& object)
{
    if (!object.is_object())
        return std::nullopt;
    const auto enabled = requiredBool(object, "enabled");
    const auto afterDays = requiredInt(object, "afterDays");
    const auto minUseDays = requiredInt(object, "minUseDays");
    const auto repeatAfterDays = requiredInt(object, "repeatAfterDays");
    const auto maxPrompts = requiredInt(object, "maxPrompts");
    // All five are needed; a section with four is refused rather than filled up from the defaults.
    if (!enabled || !afterDays || !minUseDays || !repeatAfterDays || !maxPrompts)
        return std::nullopt;
    return RemoteConfigPayload::ReviewPrompt{*enabled, *afterDays, *minUseDays, *repeatAfterDays, *maxPrompts};
}

} // namespace

RemoteConfigPayload::ReviewPrompt RemoteConfigPayload::effectiveReviewPrompt() const
{
    // The defaults stand in only when the document had no such section.
    return reviewPrompt.value_or(ReviewPrompt::defaults());
}

std::optional<RemoteConfigPayload> RemoteConfigPayload::decode(std::string_view bytes)
{
    const json document = platform::parseJson(bytes, {maxDocumentBytes, maxNestingDepth});
    // Arrays and plain values end here, before the lookups by key.
    if (!document.is_object())
        return std::nullopt;

    RemoteConfigPayload payload;

    const auto features = document.find("features");
    if (features == document.end() || !features->is_object())
        return std::nullopt;
    for (const auto& [key, value] : features->items()) {
        // One bad value refuses everything: {"a": true, "b": 1} does not yield a payload with only
        // a.
        if (!value.is_boolean())
            return std::nullopt;
        payload.features[key] = value.get<bool>();
    }

    const auto telemetry = document.find("telemetry");
    if (telemetry == document.end() || !telemetry->is_object())
        return std::nullopt;
    const auto enabled = requiredBool(*telemetry, "enabled");
    if (!enabled)
        return std::nullopt;
    payload.telemetry.enabled = *enabled;

    const auto review = document.find("reviewPrompt");
    // This section is optional: absent or null leaves reviewPrompt unset, but one that is present
    // and malformed refuses the document.
    if (review != document.end() && !review->is_null()) {
        auto settings = decodeReviewPrompt(*review);
        if (!settings)
            return std::nullopt;
        payload.reviewPrompt = *settings;
    }
    return payload;
}

std::string RemoteConfigPayload::encode() const
{
    json document = json::object();
    // Starts as an object, so that an empty feature map is written as {} and not as null, which
    // decode refuses.
    json featureObject = json::object();
    for (const auto& [key, value] : features)
        featureObject[key] = value;
    document["features"] = std::move(featureObject);
    document["telemetry"] = json{{"enabled", telemetry.enabled}};
    // An unset section is left out, which decode reads back as unset; writing the defaults would
    // turn it into a set one.
    if (reviewPrompt) {
        document["reviewPrompt"] = json{
            {"enabled", reviewPrompt->enabled},
            {"afterDays", reviewPrompt->afterDays},
            {"minUseDays", reviewPrompt->minUseDays},
            {"repeatAfterDays", reviewPrompt->repeatAfterDays},
            {"maxPrompts", reviewPrompt->maxPrompts},
        };
    }
    // Feature keys come from a decoded document or the application; replace rather than
    // refuse a key that is not UTF-8. Nothing else here can be refused.
    return platform::writeJson(document, platform::JsonLayout::compact, platform::InvalidUtf8::replace).value_or("{}");
}

} // namespace ravozozerir
