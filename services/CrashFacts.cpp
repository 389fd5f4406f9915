/*
 * Gathers the device and process details of a crash report in two stages. Ahead of a crash,
 * prepare fills a heap record and publishes it through one atomic pointer; stored hands out the
 * latest record, which applyCached copies into a payload. At the crash, applyRuntime adds what can
 * only be known then, such as memory use and the thread's name. A record is not changed after it
 * is published, so readers need no lock.
 */
#include "services/CrashFacts.h"

#include <atomic>
#include <cmath>

#include <execinfo.h>

#include "platform/crash/LoadedImages.h"
#include "platform/crash/SystemFacts.h"
#include "platform/foundation/Clock.h"
#include "services/CurrentLocale.h"
#include "services/UnicodeText.h"

namespace ravozozerir::CrashFacts {

namespace {

// Replaced records are kept: a crashing thread may still be reading one.
std::atomic<const Stored*> g_stored{nullptr};

// Allocated once and never destroyed, so it can still be read while the process shuts down its
// static objects.
const platform::SystemClock& clock()
{
    static const platform::SystemClock* systemClock = new platform::SystemClock;
    return *systemClock;
}

std::optional<std::string> sanitized(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return sanitizedUtf8(*text);
}

} // namespace

void prepare()
{
    auto* facts = new Stored;
    facts->uptimeOrigin = clock().uptime();
    facts->deviceModel = sanitized(platform::SystemFacts::deviceModel());
    facts->osBuild = sanitized(platform::SystemFacts::osBuild());
    for (const auto& image : platform::loadedImages()) {
        if (image.isMainExecutable) {
            if (!image.buildId.empty())
                facts->buildUuid = image.buildId;
            // Stops at the main executable even when it has no build id; buildUuid then stays
            // empty instead of taking a library's id.
            break;
        }
    }
    facts->previous = g_stored.load();
    // The store comes last, so a reader sees either the old record or a fully filled new one.
    g_stored.store(facts);
}

const Stored& stored()
{
    static const Stored empty;
    const Stored* facts = g_stored.load();
    return facts ? *facts : empty;
}

std::int64_t uptimeMilliseconds(double origin, double now)
{
    const double ms = (now - origin) * 1000.0;
    // Written as a negation so that NaN gives 0 too. An origin of 10.0 and a now of 12.5 pass on
    // as 2500.
    if (!(ms > 0))
        return 0;
    // The bound lies just under the int64 maximum of about 9.223e18, which keeps the cast below in
    // range.
    if (ms >= 9.2e18)
        return INT64_MAX;
    return std::int64_t(ms);
}

void applyCached(CrashPayload& payload)
{
    const Stored& facts = stored();
    payload.buildUuid = facts.buildUuid;
    payload.deviceModel = facts.deviceModel;
    payload.osBuild = facts.osBuild;
    payload.appUptimeMs = uptimeMilliseconds(facts.uptimeOrigin, clock().uptime());
}

void applyRuntime(CrashPayload& payload)
{
    payload.binaryImages = binaryImages(CrashPayload::maxBinaryImages);
    // Both memory figures hang on the resident size: without it neither is set, and with it an
    // unknown free size is written as 0. 157286400 bytes become 150 MB.
    if (const auto used = platform::SystemFacts::residentBytes()) {
        payload.usedMemoryMB = double(*used) / 1048576.0;
        const auto free = platform::SystemFacts::freeBytes();
        payload.freeMemoryMB = free ? double(*free) / 1048576.0 : 0.0;
    }
    // Linux reports no thermal pressure to applications.
    payload.thermalState = "unknown";
    payload.threadName = sanitized(platform::SystemFacts::currentThreadName());
    payload.locale = sanitizedUtf8(currentLocaleIdentifier());
}

std::vector<std::uint64_t> returnAddresses(std::size_t limit)
{
    std::vector<void*> frames(limit);
    const int count = limit == 0 ? 0 : ::backtrace(frames.data(), int(limit));
    std::vector<std::uint64_t> addresses;
    for (int i = 0; i < count; ++i) {
        if (frames[std::size_t(i)])
            addresses.push_back(reinterpret_cast<std::uintptr_t>(frames[std::size_t(i)]));
    }
    return addresses;
}

std::vector<BinaryImage> binaryImages(std::size_t limit)
{
    std::vector<BinaryImage> images;
    for (const auto& image : platform::loadedImages()) {
        // Counts the images kept so far, so the entries skipped below do not use up the limit.
        if (images.size() >= limit)
            break;
        if (image.path.empty() || image.headerAddress == 0)
            continue;
        images.push_back(BinaryImage{sanitizedUtf8(image.name), image.buildId, image.headerAddress, image.arch});
    }
    return images;
}

} // namespace ravozozerir::CrashFacts
