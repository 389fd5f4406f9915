/*
 * Turns a WidgetSnapshot into one compact JSON object and back. Encoding checks both doubles and
 * the date before it builds the object, so a value JSON cannot carry is refused up front. Decoding
 * parses the bytes and runs a Reader over the object; the Reader remembers the first refusal, and
 * decode looks at it once, after the fields have been gone through. A caller therefore gets a
 * whole snapshot or none, with one reason.
 */
#include "widget/WidgetSnapshot.h"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/foundation/IsoDate.h"
#include "platform/foundation/JsonDepth.h"

namespace nulva {

namespace {

using Refusal = WidgetSnapshot::Refusal;

// Pairs each key with a pointer to its member, so that decode reads the texts in one loop. encode
// does not use this table: a new text needs an entry here and a line there. The order decides
// which fault is named: with headline and loadLabel both missing, the refusal names headline.
constexpr std::pair<const char*, std::string WidgetSnapshot::*> textFields[] = {
    {"scoreText", &WidgetSnapshot::scoreText},
    {"headline", &WidgetSnapshot::headline},
    {"loadText", &WidgetSnapshot::loadText},
    {"loadBandTitle", &WidgetSnapshot::loadBandTitle},
    {"todayLabel", &WidgetSnapshot::todayLabel},
    {"loadLabel", &WidgetSnapshot::loadLabel},
};

// Reads the value of one key into out; the refusal when it is missing or of another type.
class Reader {
public:
    explicit Reader(const nlohmann::json& object)
        : m_object(object)
    {
    }

    const std::optional<Refusal>& refusal() const { return m_refusal; }

    const nlohmann::json* find(const char* key)
    {
        // After a refusal each later lookup comes back null, so the callers skip their reads and
        // the first fault stays the one reported.
        if (m_refusal)
            return nullptr;
        const auto it = m_object.find(key);
        // A key that is there with the value null is not missing: it is found, and the caller's
        // type check then refuses it as mistyped.
        if (it == m_object.end()) {
            m_refusal = Refusal{Refusal::Kind::missing, key};
            return nullptr;
        }
        return &*it;
    }

    void text(const char* key, std::string& out)
    {
        if (const auto* value = find(key)) {
            if (value->is_string())
                out = value->get<std::string>();
            else
                mistyped(key);
        }
    }

    // A number that overflowed to infinity while parsing counts as mistyped.
    void number(const char* key, double& out)
    {
        if (const auto* value = find(key)) {
            // is_number also holds for integers, so a load written as 1 reads as 1.0.
            if (value->is_number() && std::isfinite(value->get<double>()))
                out = value->get<double>();
            else
                mistyped(key);
        }
    }

    // Integers only (2.0 is no integer), and none beyond the signed 64-bit range.
    static std::optional<std::int64_t> integer(const nlohmann::json& value)
    {
        // is_number_integer is true for unsigned values too, and the parser stores integers
        // without a minus sign as unsigned. So -3 is taken here and 3 by the branch below.
        if (value.is_number_integer() && !value.is_number_unsigned())
            return value.get<std::int64_t>();
        if (value.is_number_unsigned()) {
            const auto raw = value.get<std::uint64_t>();
            // 9223372036854775807 passes and 9223372036854775808 does not; cast unchecked, it
            // would come out negative.
            if (raw <= static_cast<std::uint64_t>(INT64_MAX))
                return static_cast<std::int64_t>(raw);
        }
        return std::nullopt;
    }

    void mistyped(const char* key)
    {
        // Needs its own check, because decode also calls this for "score", which does not go
        // through find and may follow an earlier refusal.
        if (!m_refusal)
            m_refusal = Refusal{Refusal::Kind::mistyped, key};
    }
    void refuse(Refusal refusal)
    {
        if (!m_refusal)
            m_refusal = std::move(refusal);
    }

private:
    const nlohmann::json& m_object;
    std::optional<Refusal> m_refusal;
};

} // namespace

std::string WidgetSnapshot::Refusal::describe() const
{
    switch (kind) {
    case Kind::notJSON:
        return "not JSON";
    case Kind::notAnObject:
        return "not a JSON object";
    case Kind::missing:
        return "no \"" + key + "\"";
    case Kind::mistyped:
        return "\"" + key + "\" of the wrong type";
    case Kind::badDate:
        return "\"" + key + "\" not a date with whole seconds and a zone";
    }
    // Reached only when kind holds none of the enum's values, as each case above returns.
    return "refused";
}

std::optional<std::string> WidgetSnapshot::encode(const WidgetSnapshot& snapshot, std::string* why)
{
    const auto fail = [why](const char* reason) -> std::optional<std::string> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // JSON has no infinity or NaN. The library would write null, which decode refuses for the load
    // and takes for the score as no score at all.
    if (!std::isfinite(snapshot.load))
        return fail("the load is not a finite number");
    if (snapshot.score && !std::isfinite(*snapshot.score))
        return fail("the score is not a finite number");
    const auto validUntil = platform::IsoDate::format(snapshot.validUntil);
    if (!validUntil)
        return fail("the expiry cannot be written as a date");

    // An ordered_json keeps the order of insertion, so the assignments below fix the order of the
    // keys; the plain json type would sort them by name.
    nlohmann::ordered_json object;
    object["validUntil"] = *validUntil;
    if (snapshot.score)
        object["score"] = *snapshot.score;
    object["scoreText"] = snapshot.scoreText;
    object["headline"] = snapshot.headline;
    object["load"] = snapshot.load;
    object["loadText"] = snapshot.loadText;
    object["loadBand"] = snapshot.loadBand;
    object["loadBandTitle"] = snapshot.loadBandTitle;
    object["strip"] = snapshot.strip;
    object["todayLabel"] = snapshot.todayLabel;
    object["loadLabel"] = snapshot.loadLabel;
    // Texts that are not UTF-8 are written with U+FFFD in their place instead of failing.
    return platform::writeJson(object, platform::JsonLayout::compact, platform::InvalidUtf8::replace, why);
}

std::optional<WidgetSnapshot> WidgetSnapshot::decode(std::string_view bytes, Refusal* why)
{
    const auto refuse = [why](Refusal refusal) -> std::optional<WidgetSnapshot> {
        if (why)
            *why = std::move(refusal);
        return std::nullopt;
    };
    const auto json = platform::parseJson(bytes);
    // Has to come before the object test: a discarded value is no object either, and broken text
    // would be reported as notAnObject.
    if (json.is_discarded())
        return refuse(Refusal{Refusal::Kind::notJSON, {}});
    if (!json.is_object())
        return refuse(Refusal{Refusal::Kind::notAnObject, {}});

    WidgetSnapshot snapshot;
    Reader reader(json);
    if (const auto* value = reader.find("validUntil")) {
        // Only a string may be parsed, since get_ref throws on another type. An empty date alone
        // does not tell the two faults apart, so the type is asked again below: 5 is mistyped,
        // "tomorrow" is a badDate.
        const auto date = value->is_string() ? platform::IsoDate::parse(value->get_ref<const std::string&>())
                                             : std::nullopt;
        if (!value->is_string())
            reader.mistyped("validUntil");
        else if (!date)
            reader.refuse(Refusal{Refusal::Kind::badDate, "validUntil"});
        else
            snapshot.validUntil = *date;
    }
    // Looks the key up directly, because Reader::find would record an absent score as a refusal.
    if (const auto it = json.find("score"); it != json.end() && !it->is_null()) {
        if (it->is_number() && std::isfinite(it->get<double>()))
            snapshot.score = it->get<double>();
        else
            reader.mistyped("score");
    }
    for (const auto& [key, field] : textFields)
        reader.text(key, snapshot.*field);
    reader.number("load", snapshot.load);
    if (const auto* value = reader.find("loadBand")) {
        if (const auto band = Reader::integer(*value))
            snapshot.loadBand = *band;
        else
            reader.mistyped("loadBand");
    }
    if (const auto* value = reader.find("strip")) {
        if (!value->is_array())
            reader.mistyped("strip");
        // The empty array stands in for a value of another type, because a scalar can be iterated
        // as its own single element: "strip": 3 would otherwise enter the loop.
        for (const auto& element : value->is_array() ? *value : nlohmann::json::array()) {
            const auto span = Reader::integer(element);
            if (!span) {
                reader.mistyped("strip");
                // The spans read so far stay in the local snapshot, which the refusal below keeps
                // from being returned.
                break;
            }
            snapshot.strip.push_back(*span);
        }
    }
    if (reader.refusal())
        return refuse(*reader.refusal());
    return snapshot;
}

} // namespace nulva
