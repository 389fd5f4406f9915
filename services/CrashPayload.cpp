/*
 * Converts a crash report to JSON text and back. encode writes the required keys, then just the
 * optionals that hold a value. decode looks up the same keys through small converters that return
 * nullopt for a wrong type or an out-of-range number, and it gives up on the first failure, so a
 * caller gets a whole payload or none. Key names are spelled out separately in each direction, so
 * renaming one means changing both.
 */
#include "services/CrashPayload.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonDepth.h"

namespace ravozozerir {

namespace {

using nlohmann::json;

// Declared without a body: std::string below is the one supported type, and a call with another
// type does not build.
template<typename T>
bool read(const json& object, const char* key, T& out);

template<>
bool read(const json& object, const char* key, std::string& out)
{
    // A missing key and a value of another type, null included, both give false and leave out
    // untouched. An empty string is accepted.
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

std::optional<std::int64_t> int64Of(const json& value)
{
    // The unsigned test has to come first, because is_number_integer is also true for unsigned
    // values. The parser stores non-negative integers as unsigned, so 9223372036854775808 lands
    // here and is refused instead of wrapping to a negative number.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return std::int64_t(n);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    // Floating-point numbers end here, even whole ones: 5.0 is refused where 5 is accepted.
    return std::nullopt;
}

std::optional<std::uint64_t> uint64Of(const json& value)
{
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>();
    // Parsed negative numbers arrive here as signed integers and are refused; -1 would otherwise
    // turn into the largest uint64.
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n < 0)
            return std::nullopt;
        return std::uint64_t(n);
    }
    return std::nullopt;
}

// For optionals: true when absent or null (out stays empty) or well-typed; false otherwise.
template<typename T, typename Convert>
bool readOptional(const json& object, const char* key, std::optional<T>& out, Convert convert)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return true;
    // The conversion goes to a temporary first, so out keeps its old value when the type is wrong.
    std::optional<T> value = convert(*it);
    if (!value)
        return false;
    out = std::move(value);
    return true;
}

std::optional<std::string> textOf(const json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
}

// Takes integers as well as fractions, so a memory figure written as 150 reads back as 150.0.
std::optional<double> doubleOf(const json& value)
{
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

// Name, uuid and loadAddress are required, with the address in the full unsigned 64-bit range. The
// arch may be absent or null, but an arch of another type rejects the image.
std::optional<BinaryImage> imageOf(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    BinaryImage image;
    if (!read(value, "name", image.name) || !read(value, "uuid", image.uuid))
        return std::nullopt;
    const auto address = value.find("loadAddress");
    if (address == value.end())
        return std::nullopt;
    const auto load = uint64Of(*address);
    if (!load)
        return std::nullopt;
    image.loadAddress = *load;
    if (!readOptional(value, "arch", image.arch, textOf))
        return std::nullopt;
    return image;
}

// Converts an array element by element in its order. One bad element rejects the whole list, so
// ["a", 3] read as text gives nullopt and not a list of one. An empty array gives an empty list.
template<typename T, typename Convert>
std::optional<std::vector<T>> listOf(const json& value, Convert convert)
{
    if (!value.is_array())
        return std::nullopt;
    std::vector<T> items;
    items.reserve(value.size());
    for (const auto& item : value) {
        auto converted = convert(item);
        if (!converted)
            return std::nullopt;
        items.push_back(std::move(*converted));
    }
    return items;
}

} // namespace

// These words are the stored form of the kind, and decode compares against the same two spellings,
// case included.
std::string_view rawValue(CrashPayload::Kind kind)
{
    return kind == CrashPayload::Kind::exception ? "exception" : "signal";
}

std::optional<std::string> CrashPayload::encode() const
{
    // JSON has no NaN or infinity, and the library would write them as null, which decode reads as
    // absent. Refusing here keeps such a loss from going unnoticed.
    if ((usedMemoryMB && !std::isfinite(*usedMemoryMB)) || (freeMemoryMB && !std::isfinite(*freeMemoryMB)))
        return std::nullopt;

    json out = json::object();
    out["slug"] = slug;
    out["version"] = version;
    out["build"] = build;
    out["osVersion"] = osVersion;
    out["installId"] = installId;
    out["kind"] = std::string(rawValue(kind));
    if (signal)
        out["signal"] = *signal;
    if (exception)
        out["exception"] = *exception;
    out["frames"] = frames;
    out["occurredAt"] = occurredAt;
    if (returnAddresses)
        out["returnAddresses"] = *returnAddresses;
    // An empty list and an absent one stay distinct: the first is written as [], the second leaves
    // the key out.
    if (binaryImages) {
        json images = json::array();
        for (const auto& image : *binaryImages) {
            json entry = {{"name", image.name}, {"uuid", image.uuid}, {"loadAddress", image.loadAddress}};
            if (image.arch)
                entry["arch"] = *image.arch;
            images.push_back(std::move(entry));
        }
        out["binaryImages"] = std::move(images);
    }
    if (buildUuid)
        out["buildUuid"] = *buildUuid;
    if (threadName)
        out["threadName"] = *threadName;
    if (queueLabel)
        out["queueLabel"] = *queueLabel;
    if (appUptimeMs)
        out["appUptimeMs"] = *appUptimeMs;
    if (deviceModel)
        out["deviceModel"] = *deviceModel;
    if (osBuild)
        out["osBuild"] = *osBuild;
    if (usedMemoryMB)
        out["usedMemoryMB"] = *usedMemoryMB;
    if (freeMemoryMB)
        out["freeMemoryMB"] = *freeMemoryMB;
    if (thermalState)
        out["thermalState"] = *thermalState;
    if (locale)
        out["locale"] = *locale;
    return platform::writeJson(out);
}

std::optional<CrashPayload> CrashPayload::decode(std::string_view text)
{
    const json in = platform::parseJson(text);
    if (!in.is_object())
        return std::nullopt;

    CrashPayload p;
    std::string kindText;
    if (!read(in, "slug", p.slug) || !read(in, "version", p.version) || !read(in, "build", p.build)
        || !read(in, "osVersion", p.osVersion) || !read(in, "installId", p.installId) || !read(in, "kind", kindText))
        return std::nullopt;
    // Any other word rejects the report, since Kind has no value to stand for an unknown one.
    if (kindText == "exception")
        p.kind = Kind::exception;
    else if (kindText == "signal")
        p.kind = Kind::signal;
    else
        return std::nullopt;

    const auto frames = in.find("frames");
    if (frames == in.end())
        return std::nullopt;
    // The key must hold an array of strings. Null is refused here, unlike for the optionals below,
    // while an empty array is fine.
    auto frameList = listOf<std::string>(*frames, textOf);
    if (!frameList)
        return std::nullopt;
    p.frames = std::move(*frameList);

    const auto occurred = in.find("occurredAt");
    if (occurred == in.end())
        return std::nullopt;
    const auto occurredAt = int64Of(*occurred);
    if (!occurredAt)
        return std::nullopt;
    p.occurredAt = *occurredAt;

    // Narrows with a range check, so 2147483648 is refused instead of wrapping to a negative
    // signal number.
    const auto int32Of = [](const json& value) -> std::optional<std::int32_t> {
        const auto n = int64Of(value);
        if (!n || *n < std::numeric_limits<std::int32_t>::min() || *n > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return std::int32_t(*n);
    };
    // The chain stops at the first badly typed optional. Whatever was filled in p by then is
    // dropped with it, so partial results never reach the caller. Keys not named here or above are
    // ignored.
    const bool ok = readOptional(in, "signal", p.signal, int32Of)
        && readOptional(in, "exception", p.exception, textOf)
        && readOptional(in, "returnAddresses", p.returnAddresses,
                        [](const json& v) { return listOf<std::uint64_t>(v, uint64Of); })
        && readOptional(in, "binaryImages", p.binaryImages,
                        [](const json& v) { return listOf<BinaryImage>(v, imageOf); })
        && readOptional(in, "buildUuid", p.buildUuid, textOf) && readOptional(in, "threadName", p.threadName, textOf)
        && readOptional(in, "queueLabel", p.queueLabel, textOf)
        && readOptional(in, "appUptimeMs", p.appUptimeMs, int64Of)
        && readOptional(in, "deviceModel", p.deviceModel, textOf) && readOptional(in, "osBuild", p.osBuild, textOf)
        && readOptional(in, "usedMemoryMB", p.usedMemoryMB, doubleOf)
        && readOptional(in, "freeMemoryMB", p.freeMemoryMB, doubleOf)
        && readOptional(in, "thermalState", p.thermalState, textOf) && readOptional(in, "locale", p.locale, textOf);
    if (!ok)
        return std::nullopt;
    return p;
}

} // namespace ravozozerir
