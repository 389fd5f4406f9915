/*
 * Streams the fields as one JSON object straight into the caller's buffer, with each frame line
 * formatted on the stack. Single writes are not checked; the writer's final state decides between
 * the full length and 0.
 */
#include "services/SignalCrashWriter.h"

#include "platform/crash/SafeJsonWriter.h"
#include "services/CrashPayload.h"

namespace ravozozerir {

std::size_t writeSignalReport(char* buffer, std::size_t capacity, const SignalReportFields& fields)
{
    platform::SafeJsonWriter json(buffer, capacity);
    const auto text = [&](const char* key, std::string_view value) {
        json.key(key);
        json.string(value.data(), value.size());
    };

    json.beginObject();
    text("slug", fields.slug);
    text("version", fields.version);
    text("build", fields.build);
    text("osVersion", fields.osVersion);
    text("installId", fields.installId);
    json.key("kind");
    json.string("signal");
    json.key("signal");
    json.integer(fields.signal);

    json.key("frames");
    json.beginArray();
    // Only the readable frames are capped; returnAddresses below lists every address. With 80
    // addresses the report has 64 frames and 80 return addresses.
    const std::size_t frameCount =
        fields.addressCount < CrashPayload::maxFrames ? fields.addressCount : CrashPayload::maxFrames;
    static const platform::ModuleTable noModules;
    // An empty table stands in for a missing one, so frames take the same path either way.
    const platform::ModuleTable& modules = fields.modules ? *fields.modules : noModules;
    for (std::size_t i = 0; i < frameCount; ++i) {
        char line[256];
        const std::size_t size = modules.formatFrame(line, sizeof line, int(i), fields.addresses[i]);
        json.string(line, size);
    }
    json.endArray();

    json.key("occurredAt");
    json.integer(fields.occurredAt);

    json.key("returnAddresses");
    json.beginArray();
    for (std::size_t i = 0; i < fields.addressCount; ++i)
        json.unsignedInteger(fields.addresses[i]);
    json.endArray();

    // Absent texts lose their key altogether. The check must come first, as a string_view cannot
    // be built from null.
    if (fields.buildUuid)
        text("buildUuid", fields.buildUuid);
    json.key("appUptimeMs");
    json.integer(fields.appUptimeMs);
    if (fields.deviceModel)
        text("deviceModel", fields.deviceModel);
    if (fields.osBuild)
        text("osBuild", fields.osBuild);
    json.endObject();

    return json.ok() ? json.size() : 0;
}

} // namespace ravozozerir
