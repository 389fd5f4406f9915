/*
 * Exercises the crash report format from both ends: payloads are encoded to JSON and decoded
 * again, and the signal handler's separate writer is held to the same decoder. Random payloads
 * come from generators with fixed seeds, so a failing round repeats on the next run, while small
 * hand-made payloads pin the refusals and the treatment of absent members. The remaining tests
 * check the sources of a report's contents: process facts, text parsed from the kernel and
 * os-release formats, and the naming of addresses by module.
 */
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <thread>

#include <pthread.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/crash/LoadedImages.h"
#include "platform/crash/ModuleTable.h"
#include "platform/crash/SystemFacts.h"
#include "services/CrashFacts.h"
#include "services/CrashPayload.h"
#include "services/SignalCrashWriter.h"

namespace {

using namespace ravozozerir;
using nlohmann::json;

// Leaves the optional members unset, which lets tests compare the encoded keys with an exact list
// and add one member at a time. The signal number is unset too, although the kind is signal.
CrashPayload minimal()
{
    CrashPayload payload;
    payload.slug = "nulva";
    payload.version = "1.4";
    payload.build = "27";
    payload.osVersion = "Debian GNU/Linux 12 (bookworm), kernel 6.1.0";
    payload.installId = "2f0e3c6a-6f4e-4f59-9d37-0d7c9b2f6d11";
    payload.kind = CrashPayload::Kind::signal;
    payload.occurredAt = 1700000000123;
    return payload;
}

// Random text: ASCII, escapes, controls, and two-, three- and four-byte characters.
std::string randomText(std::mt19937_64& rng)
{
    // Each entry is a whole character or plain ASCII, so any sequence of them is valid UTF-8 and
    // must be encodable. None holds a NUL byte, so the writer test can pass the text through
    // c_str() without losing its tail. A new entry has to keep both properties.
    static const char* const pieces[] = {"a", "Z", "0", " ", "\"", "\\", "/", "\n", "\t", "\x01", "\x1f", "\x7f",
                                         "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE3\x80\x80", "+0x1f"};
    std::string text;
    // Between 0 and 11 pieces, so empty strings turn up as well.
    const int count = int(rng() % 12);
    for (int i = 0; i < count; ++i)
        text += pieces[rng() % std::size(pieces)];
    return text;
}

// The value is built by the caller before the coin is tossed, so the generator advances equally
// far whether the value is kept or dropped.
template<typename T>
std::optional<T> maybe(std::mt19937_64& rng, T value)
{
    return rng() % 2 ? std::optional<T>(std::move(value)) : std::nullopt;
}

CrashPayload randomPayload(std::mt19937_64& rng)
{
    CrashPayload p;
    p.slug = randomText(rng);
    p.version = randomText(rng);
    p.build = randomText(rng);
    p.osVersion = randomText(rng);
    p.installId = randomText(rng);
    p.kind = rng() % 2 ? CrashPayload::Kind::signal : CrashPayload::Kind::exception;
    // Sets one of signal and exception, matching the kind, and leaves the other absent.
    if (p.kind == CrashPayload::Kind::signal)
        p.signal = std::int32_t(rng());
    else
        p.exception = randomText(rng);
    // The count is drawn once, in the loop's initialiser; drawing it in the condition would give a
    // new limit on each pass.
    for (std::size_t i = rng() % 5; i > 0; --i)
        p.frames.push_back(randomText(rng));
    p.occurredAt = std::int64_t(rng());
    if (rng() % 2) {
        p.returnAddresses.emplace();
        for (std::size_t i = rng() % 5; i > 0; --i)
            p.returnAddresses->push_back(rng());
        // 18446744073709551615 fits neither a signed 64-bit integer nor, exactly, a double, so a
        // number path that goes through either type fails the round trip.
        p.returnAddresses->push_back(std::numeric_limits<std::uint64_t>::max());
    }
    if (rng() % 2) {
        // The list may stay empty after emplace(), which must read back as present and empty, not
        // as absent.
        p.binaryImages.emplace();
        for (std::size_t i = rng() % 3; i > 0; --i)
            p.binaryImages->push_back(BinaryImage{randomText(rng), randomText(rng), rng(), maybe(rng, randomText(rng))});
    }
    p.buildUuid = maybe(rng, randomText(rng));
    p.threadName = maybe(rng, randomText(rng));
    p.queueLabel = maybe(rng, randomText(rng));
    p.appUptimeMs = maybe(rng, std::int64_t(rng()));
    p.deviceModel = maybe(rng, randomText(rng));
    p.osBuild = maybe(rng, randomText(rng));
    // Division by seven mostly gives fractions with no short decimal form, so equality after
    // decoding needs the digits to be written at full precision.
    p.usedMemoryMB = maybe(rng, double(rng() % 100000) / 7.0);
    // Scaling by a power of two down to 2^-59 gives exact but very small values, for example
    // 2^-59, about 1.7e-18, which tests exponent notation.
    p.freeMemoryMB = maybe(rng, std::ldexp(double(rng() % 1000), -int(rng() % 60)));
    p.thermalState = maybe(rng, std::string("unknown"));
    p.locale = maybe(rng, randomText(rng));
    return p;
}

TEST(CrashPayloadTest, writesOnlyTheMembersItHas)
{
    const json required = json::parse(*minimal().encode());
    std::set<std::string> keys;
    for (const auto& [key, value] : required.items())
        keys.insert(key);
    // The parentheses around the set keep the commas in its braces from splitting the macro's
    // arguments.
    EXPECT_EQ(keys, (std::set<std::string>{"slug", "version", "build", "osVersion", "installId", "kind", "frames",
                                           "occurredAt"}));
    EXPECT_EQ(required["kind"], "signal");
    EXPECT_TRUE(required["frames"].is_array());

    CrashPayload images = minimal();
    // An image without an architecture loses that key, whereas its uuid is a plain string and is
    // written whatever it holds.
    images.binaryImages = std::vector<BinaryImage>{{"libfoo.so", "", 4096, std::nullopt}};
    const json withImages = json::parse(*images.encode());
    EXPECT_FALSE(withImages["binaryImages"][0].contains("arch"));
    EXPECT_EQ(withImages["binaryImages"][0]["uuid"], "");
}

TEST(CrashPayloadTest, randomPayloadsSurviveTheRoundTrip)
{
    std::mt19937_64 rng(20250307);
    for (int i = 0; i < 300; ++i) {
        const CrashPayload payload = randomPayload(rng);
        const auto text = payload.encode();
        ASSERT_TRUE(text);
        // A plain text search works because the random pieces contain no letter l, not even in
        // their JSON escapes, so a random string cannot spell the word by chance.
        EXPECT_EQ(text->find("null"), std::string::npos) << "optionals are left out, never null";
        const auto decoded = CrashPayload::decode(*text);
        ASSERT_TRUE(decoded) << *text;
        EXPECT_EQ(*decoded, payload) << *text;
    }
}

TEST(CrashPayloadTest, refusesToEncodeWhatWouldNotReadBack)
{
    CrashPayload invalidText = minimal();
    // 0xC3 announces a two-byte character, but 0x28 is an ordinary parenthesis and no continuation
    // byte, so the text is not valid UTF-8.
    invalidText.installId = "\xC3\x28";
    EXPECT_FALSE(invalidText.encode());
    CrashPayload notFinite = minimal();
    // JSON has no notation for NaN. The JSON library would print it as null, which would read back
    // as an absent value.
    notFinite.usedMemoryMB = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(notFinite.encode());
}

TEST(CrashPayloadTest, decodingIsStrictAboutTypesAndLenientAboutNull)
{
    json base = json::parse(*minimal().encode());
    json withNull = base;
    // A null optional member counts as absent, so the result must equal the payload that never had
    // it.
    withNull["signal"] = nullptr;
    withNull["binaryImages"] = nullptr;
    EXPECT_EQ(CrashPayload::decode(withNull.dump()), minimal());

    // Each value breaks one rule. 4294967296 is 2^32 and would become 0 if cut to 32 bits, 1.5 is
    // no whole number, -1 cannot be an unsigned address, and the image has a name but none of its
    // other members.
    const std::pair<const char*, json> wrong[] = {
        {"kind", "segfault"}, {"signal", 4294967296LL}, {"occurredAt", 1.5}, {"frames", json::array({1})},
        {"returnAddresses", json::array({-1})}, {"slug", 7}, {"binaryImages", json::array({{{"name", "x"}}})},
    };
    for (const auto& [key, value] : wrong) {
        // A fresh copy for each case keeps one wrong value from hiding the effect of the next.
        json broken = base;
        broken[key] = value;
        EXPECT_FALSE(CrashPayload::decode(broken.dump())) << key;
    }
    json missing = base;
    missing.erase("installId");
    EXPECT_FALSE(CrashPayload::decode(missing.dump()));
    EXPECT_FALSE(CrashPayload::decode("[]"));
}

// The signal handler's own writer must produce what the ordinary decoder reads back.
TEST(SignalCrashWriterTest, randomReportsDecodeToTheSamePayload)
{
    // Uses the images loaded in this very process, so that the address of randomText, used below,
    // belongs to a known module while random addresses mostly belong to none.
    const platform::ModuleTable modules(platform::loadedImages());
    std::mt19937_64 rng(7);
    for (int i = 0; i < 300; ++i) {
        const std::string slug = randomText(rng), version = randomText(rng), build = randomText(rng),
                          os = randomText(rng), id = randomText(rng), uuid = randomText(rng),
                          model = randomText(rng), osBuild = randomText(rng);
        std::vector<std::uint64_t> addresses;
        // Up to 129 addresses, well past the 64 frames allowed at the end of the loop, so the cap
        // on frames is reached while the address list must still come back whole.
        for (std::size_t n = rng() % 130; n > 0; --n)
            addresses.push_back(rng() % 2 ? rng() : reinterpret_cast<std::uintptr_t>(&randomText));

        // The pointers set below refer to locals of this pass, so those must stay alive and
        // unchanged until writeSignalReport returns.
        SignalReportFields fields;
        fields.slug = slug;
        fields.version = version;
        fields.build = build;
        fields.osVersion = os;
        fields.installId = id;
        fields.signal = int(rng() % 64);
        fields.occurredAt = std::int64_t(rng());
        fields.addresses = addresses.data();
        fields.addressCount = addresses.size();
        fields.modules = &modules;
        // A null pointer means the member is left out of the report; the expected payload below
        // follows the same choice.
        fields.buildUuid = rng() % 2 ? uuid.c_str() : nullptr;
        fields.deviceModel = rng() % 2 ? model.c_str() : nullptr;
        fields.osBuild = rng() % 2 ? osBuild.c_str() : nullptr;
        // The shift clears the top bit, so the uptime is never negative, unlike occurredAt, which
        // may be.
        fields.appUptimeMs = std::int64_t(rng() >> 1);

        CrashPayload expected;
        expected.slug = slug;
        expected.version = version;
        expected.build = build;
        expected.osVersion = os;
        expected.installId = id;
        expected.kind = CrashPayload::Kind::signal;
        expected.signal = fields.signal;
        // Frames are expected from the same formatFrame call, so this test covers the cap, the
        // order and the JSON escaping. The frame text itself is pinned by the ModuleTable test.
        for (std::size_t k = 0; k < addresses.size() && k < CrashPayload::maxFrames; ++k) {
            char line[256];
            expected.frames.emplace_back(line, modules.formatFrame(line, sizeof line, int(k), addresses[k]));
        }
        expected.occurredAt = fields.occurredAt;
        expected.returnAddresses = addresses;
        if (fields.buildUuid)
            expected.buildUuid = uuid;
        expected.appUptimeMs = fields.appUptimeMs;
        if (fields.deviceModel)
            expected.deviceModel = model;
        if (fields.osBuild)
            expected.osBuild = osBuild;

        std::vector<char> buffer(64 * 1024);
        // The result is the report's length in bytes, and 0 means nothing was written. Decoding
        // uses exactly that length, so leftover buffer contents play no part.
        const std::size_t size = writeSignalReport(buffer.data(), buffer.size(), fields);
        ASSERT_GT(size, 0u);
        const auto decoded = CrashPayload::decode(std::string_view(buffer.data(), size));
        ASSERT_TRUE(decoded) << std::string(buffer.data(), size);
        EXPECT_EQ(*decoded, expected);
        EXPECT_LE(decoded->frames.size(), 64u);
    }
}

TEST(SignalCrashWriterTest, aReportThatDoesNotFitIsNotWrittenAndBadBytesAreReplaced)
{
    SignalReportFields fields;
    fields.slug = "nulva";
    char small[40];
    // Forty bytes cannot hold even the required members, and the writer must answer 0 instead of
    // returning a truncated report.
    EXPECT_EQ(writeSignalReport(small, sizeof small, fields), 0u);

    // Neither byte is valid here: 0xFF never occurs in UTF-8, and 0xC3 lacks its continuation
    // byte. Each turns into U+FFFD, the three bytes EF BF BD, so two bytes become six. The
    // ordinary encoder refuses such text, but this writer keeps the report.
    fields.installId = "\xFF\xC3";
    char buffer[4096];
    const std::size_t size = writeSignalReport(buffer, sizeof buffer, fields);
    const auto decoded = CrashPayload::decode(std::string_view(buffer, size));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->installId, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(CrashFactsTest, uptimeNeverGoesBelowZero)
{
    // Start comes first, then now, both in seconds. A clock one second behind the start would give
    // -1000 and is raised to 0.
    EXPECT_EQ(CrashFacts::uptimeMilliseconds(100.0, 99.0), 0);
    EXPECT_EQ(CrashFacts::uptimeMilliseconds(100.0, 100.0), 0);
    // 1.2345 seconds are 1234.5 milliseconds, reported as 1234.
    EXPECT_EQ(CrashFacts::uptimeMilliseconds(100.0, 101.2345), 1234);
}

TEST(CrashFactsTest, listsThisProgramFirstWithItsBuildIdAndArchitecture)
{
    const auto images = CrashFacts::binaryImages(256);
    // Stops the test here if the list is empty, because the checks below index its first element.
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(images[0].name, "services_tests");
    EXPECT_EQ(images[0].uuid.size(), 40u) << "a 20-byte GNU build id as hex";
    EXPECT_EQ(images[0].uuid.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // The architecture is optional, and an absent one equals neither name, so this also fails when
    // it is missing.
    EXPECT_TRUE(images[0].arch == "x86_64" || images[0].arch == "arm64");
    EXPECT_NE(images[0].loadAddress, 0u);
    // The limit must cut the list to exactly two, which relies on the process having at least two
    // images loaded.
    EXPECT_EQ(CrashFacts::binaryImages(2).size(), 2u);

    const auto addresses = CrashFacts::returnAddresses(3);
    EXPECT_LE(addresses.size(), 3u);
    for (const auto address : addresses)
        EXPECT_NE(address, 0u);
}

TEST(CrashFactsTest, runtimeFactsLeaveOutAnEmptyThreadName)
{
    // Runs before stored() is read, since the build id is expected to be there afterwards.
    CrashFacts::prepare();
    EXPECT_TRUE(CrashFacts::stored().buildUuid);
    CrashPayload named;
    CrashPayload unnamed;
    // A thread of its own lets the test rename it without renaming the test runner's thread. The
    // join comes before the checks, so both payloads are complete when they are read.
    std::thread([&] {
        ::pthread_setname_np(::pthread_self(), "crash-facts");
        CrashFacts::applyRuntime(named);
        ::pthread_setname_np(::pthread_self(), "");
        CrashFacts::applyRuntime(unnamed);
    }).join();
    EXPECT_EQ(named.threadName, "crash-facts");
    EXPECT_FALSE(unnamed.threadName);
    EXPECT_EQ(named.thermalState, "unknown");
    EXPECT_FALSE(named.queueLabel);
    ASSERT_TRUE(named.usedMemoryMB);
    EXPECT_GT(*named.usedMemoryMB, 0);
    EXPECT_TRUE(named.freeMemoryMB);
    ASSERT_TRUE(named.binaryImages);
    EXPECT_LE(named.binaryImages->size(), 256u);

    CrashPayload cached;
    CrashFacts::applyCached(cached);
    EXPECT_EQ(cached.buildUuid, CrashFacts::stored().buildUuid);
    EXPECT_GE(*cached.appUptimeMs, 0);
}

TEST(SystemFactsTest, readsTheKernelsTextFormats)
{
    using platform::SystemFacts::kilobyteField;
    using platform::SystemFacts::prettyName;
    EXPECT_EQ(prettyName("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(prettyName("PRETTY_NAME='Arch Linux'"), "Arch Linux");
    EXPECT_EQ(prettyName("PRETTY_NAME=Plain"), "Plain");
    // The C++ escapes hide the input: the file would hold backslashes before the inner quotes, and
    // they must be gone from the result.
    EXPECT_EQ(prettyName("PRETTY_NAME=\"Say \\\"hi\\\"\""), "Say \"hi\"");
    EXPECT_FALSE(prettyName("NAME=x\n"));
    EXPECT_FALSE(prettyName("PRETTY_NAME=\"\""));

    // VmRSSX stands before VmRSS to catch a lookup that is satisfied by a matching prefix. The
    // tabs and runs of spaces must be skipped too.
    const std::string status = "Name:\tx\nVmRSSX: 1 kB\nVmRSS:\t   2048 kB\nMemFree: 12 kB\n";
    // The field is given in kB and returned in bytes: 2048 * 1024 = 2097152.
    EXPECT_EQ(kilobyteField(status, "VmRSS"), 2048u * 1024);
    EXPECT_EQ(kilobyteField(status, "MemFree"), 12u * 1024);
    EXPECT_FALSE(kilobyteField(status, "Missing"));
    // The number is larger than 18446744073709551615, the 64-bit maximum, and must give no value
    // instead of a wrapped one.
    EXPECT_FALSE(kilobyteField("VmRSS: 99999999999999999999 kB", "VmRSS"));
    EXPECT_FALSE(platform::SystemFacts::osVersion().empty());
}

TEST(ModuleTableTest, namesTheModuleAndOffsetOfAnAddress)
{
    platform::LoadedImage image;
    image.name = "libdemo.so";
    image.start = 0x1000;
    image.end = 0x3000;
    image.headerAddress = 0x1000;
    const platform::ModuleTable modules({image});
    char line[256];
    // The offset counts from the image's start: 0x1a2b - 0x1000 = 0xa2b. The address itself is
    // padded to 16 hex digits.
    std::string inside(line, modules.formatFrame(line, sizeof line, 3, 0x1a2b));
    EXPECT_EQ(inside, "3 libdemo.so 0x0000000000001a2b libdemo.so+0xa2b");
    // 0x5000 lies beyond the image's end at 0x3000, so question marks replace both the module and
    // the offset.
    std::string outside(line, modules.formatFrame(line, sizeof line, 0, 0x5000));
    EXPECT_EQ(outside, "0 ??? 0x0000000000005000 ???");
    // The full line for this address takes 48 characters, so ten bytes cannot hold it.
    EXPECT_EQ(modules.formatFrame(line, 10, 0, 0x1a2b), 0u) << "too small: nothing";
}

} // namespace
