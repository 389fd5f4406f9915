/*
 * Drives the widget's provider from a snapshot file to a timeline, which is an entry with its
 * state and the date of the next reload. A snapshot valid beyond the given time is ready, one
 * whose time has come is stale, and whatever cannot be read as a snapshot leaves the widget
 * waiting, with the reason in an optional string. The state of the writing application, where it
 * is passed in, can overrule the file. Each test writes into a temporary folder and passes a fixed
 * time, so the dates compared do not depend on the clock.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/foundation/IsoDate.h"
#include "platform/widgetkit/WidgetContainer.h"
#include "tests/support/TempFolder.h"
#include "widget/NulvaWidgetProvider.h"

namespace nulva {
namespace {

using platform::Date;
using Kind = NulvaWidgetState::Kind;

// Fixed, so that entry and reload dates can be compared for equality.
const Date now = *platform::IsoDate::parse("2026-03-05T14:00:00Z");

// Without a score the key is left out altogether, while scoreText stays. validUntil goes into the
// JSON unescaped, so it must not hold quotes or backslashes.
std::string snapshotText(const std::string& validUntil, bool withScore = true)
{
    return std::string(R"({"validUntil":")") + validUntil + "\""
        + (withScore ? R"(,"score":0.7)" : "")
        + R"(,"scoreText":"70%","headline":"Good posture","load":0.3,"loadText":"30%","loadBand":0,)"
          R"("loadBandTitle":"Fresh","strip":[1,1,2],"todayLabel":"Today","loadLabel":"Neck load"})";
}

// Date arithmetic is in seconds, hence the factor 60: inMinutes(10) is 14:10 UTC, and a negative
// number lies in the past. Whole minutes leave no fraction of a second, which the snapshot reader
// refuses.
std::string inMinutes(double minutes)
{
    return *platform::IsoDate::format(now + minutes * 60);
}

// A container folder of a test's own.
struct Container {
    // The order of these members matters: folder is built from dir and file from folder, and
    // members are initialized in the order of their declaration.
    test::TempFolder dir;
    std::filesystem::path folder = dir / "group";
    std::filesystem::path file = platform::WidgetContainer::snapshotFile(folder);

    // Makes the folder but no snapshot, so a fresh container is the "no file" case.
    Container() { std::filesystem::create_directories(folder); }
    // The stream is a temporary and closes at the end of the statement, so the text is in the file
    // before a provider reads it. An earlier text is replaced.
    void write(const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }
    NulvaWidgetProvider provider() const { return NulvaWidgetProvider(folder); }
};

TEST(NulvaWidgetProviderTest, EntriesAndReloadDates)
{
    // A ready entry reloads when its snapshot runs out, but after 15 minutes at the latest: 10
    // minutes left gives 10, 20 gives 15. A stale one is retried after 15. validUntil equal to now
    // counts as over already, which is the first row.
    const struct {
        std::string validUntil;
        bool withScore;
        Kind kind;
        double reloadMinutes;
    } rows[] = {
        {inMinutes(0), true, Kind::stale, 15},
        {inMinutes(-600), true, Kind::stale, 15},
        {inMinutes(10), true, Kind::ready, 10},
        {inMinutes(15), true, Kind::ready, 15},
        {inMinutes(20), true, Kind::ready, 15},
        {*platform::IsoDate::format(Date::distantFuture()), true, Kind::ready, 15},
        {inMinutes(10), false, Kind::ready, 10},
    };
    for (const auto& row : rows) {
        Container container;
        container.write(snapshotText(row.validUntil, row.withScore));
        const auto timeline = container.provider().timeline(now);
        EXPECT_EQ(timeline.entry.date, now);
        EXPECT_EQ(timeline.entry.state.kind(), row.kind) << row.validUntil;
        EXPECT_EQ(timeline.reloadDate, now + row.reloadMinutes * 60) << row.validUntil;
        if (row.kind == Kind::ready) {
            // A missing score does not spoil the snapshot: the entry is ready and the score is
            // empty. snapshot() is dereferenced only for ready rows.
            EXPECT_EQ(timeline.entry.state.snapshot()->score.has_value(), row.withScore);
        }
    }
}

// Whatever stands where the snapshot should be, the widget waits for the application: it
// never blocks, never reads more than a snapshot's worth, never calls it stale.
TEST(NulvaWidgetProviderTest, AnythingButASnapshotFileIsWaitingNeverStale)
{
    // Each maker puts something else at the snapshot's path, and the reason is compared word for
    // word. The last row pads a good snapshot with spaces, which JSON allows before an object, so
    // only the size limit can refuse it: more than 1048576 bytes against 262144. The link to
    // /dev/zero is judged by its target, which would never come to an end.
    const struct {
        const char* what;
        std::function<void(const Container&)> make;
        const char* why;
    } rows[] = {
        {"no file", [](const Container&) {}, "no snapshot file"},
        {"empty file", [](const Container& c) { c.write(""); }, "snapshot refused: not JSON"},
        {"truncated", [](const Container& c) { c.write(snapshotText(inMinutes(10)).substr(0, 80)); },
         "snapshot refused: not JSON"},
        {"fraction of a second",
         [](const Container& c) { c.write(snapshotText("2026-03-05T14:10:00.000Z")); },
         "snapshot refused: \"validUntil\" not a date with whole seconds and a zone"},
        {"FIFO", [](const Container& c) { ASSERT_EQ(::mkfifo(c.file.c_str(), 0600), 0); },
         "snapshot unreadable: not a regular file"},
        {"link to /dev/zero", [](const Container& c) { std::filesystem::create_symlink("/dev/zero", c.file); },
         "snapshot unreadable: not a regular file"},
        {"folder", [](const Container& c) { std::filesystem::create_directory(c.file); },
         "snapshot unreadable: not a regular file"},
        {"1 MiB", [](const Container& c) { c.write(std::string(1 << 20, ' ') + snapshotText(inMinutes(10))); },
         "snapshot unreadable: larger than 262144 bytes"},
    };
    for (const auto& row : rows) {
        Container container;
        row.make(container);
        // Declared inside the loop so that no reason is carried over from the row before.
        std::string why;
        EXPECT_EQ(container.provider().makeEntry(now, &why).state.kind(), Kind::waitingForApp) << row.what;
        EXPECT_EQ(why, row.why) << row.what;
        // Waiting is retried after 900 seconds, the same 15 minutes as for a stale entry. The
        // reason argument may be left out.
        EXPECT_EQ(NulvaWidgetProvider::reloadDate(container.provider().makeEntry(now), now), now + 900);
    }

    // A link to a snapshot is read like the snapshot.
    Container linked;
    // The target lies outside the container folder but is a regular file, so following the link is
    // allowed; only the kind of the target decides.
    const auto elsewhere = linked.dir.write("elsewhere.json", snapshotText(inMinutes(10)));
    std::filesystem::create_symlink(elsewhere, linked.file);
    EXPECT_EQ(linked.provider().makeEntry(now).state.kind(), Kind::ready);

    // No container, or its folder not there: the widget makes none.
    std::string why;
    EXPECT_EQ(NulvaWidgetProvider(std::nullopt).makeEntry(now, &why).state.kind(), Kind::waitingForApp);
    EXPECT_EQ(why, "no container folder");
    test::TempFolder dir;
    EXPECT_EQ(NulvaWidgetProvider(dir / "missing").makeEntry(now).state.kind(), Kind::waitingForApp);
    // Reading must not create the folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(NulvaWidgetProviderTest, PreviewAndPlaceholderShowTheSampleAndNeverRead)
{
    Container container;
    container.write(snapshotText(inMinutes(10)));
    const NulvaWidgetProvider provider = container.provider();
    // The file says 70% and the built-in sample 86%, so the text shows which of the two was used.
    // With false the provider reads the file.
    EXPECT_EQ(provider.snapshot(now, false).state.snapshot()->scoreText, "70%");

    const auto preview = provider.snapshot(now, true);
    // An ASSERT, because the snapshot is dereferenced on the next line.
    ASSERT_EQ(preview.state.kind(), Kind::ready);
    const WidgetSnapshot& sample = *preview.state.snapshot();
    EXPECT_EQ(sample.scoreText, "86%");
    EXPECT_EQ(sample.score, 0.86);
    EXPECT_EQ(sample.load, 0.34);
    EXPECT_EQ(sample.loadBand, 1);
    EXPECT_EQ(sample.strip.size(), 32u);
    // A sample that does not run out cannot turn stale, so its reload date falls on the 15-minute
    // limit.
    EXPECT_EQ(sample.validUntil, Date::distantFuture());

    // A FIFO would block a read: the placeholder does not read.
    std::filesystem::remove(container.file);
    // The snapshot had to be removed first, as mkfifo fails on a name that is already taken.
    ASSERT_EQ(::mkfifo(container.file.c_str(), 0600), 0);
    EXPECT_EQ(provider.placeholder(now).state.kind(), Kind::ready);
    EXPECT_EQ(provider.placeholder(now).date, now);
    EXPECT_EQ(NulvaWidgetProvider::reloadDate(provider.placeholder(now), now), now + 900);
}

TEST(NulvaWidgetProviderTest, AGivenFileStandsForTheContainer)
{
    // forFile takes the path of the file itself, whatever its name, instead of a container folder.
    // A given file that is missing ends in waiting just like an empty container.
    test::TempFolder dir;
    const auto file = dir.write("snapshot-copy.json", snapshotText(inMinutes(10)));
    EXPECT_EQ(NulvaWidgetProvider::forFile(file).makeEntry(now).state.kind(), Kind::ready);
    EXPECT_EQ(NulvaWidgetProvider::forFile(dir / "none.json").makeEntry(now).state.kind(), Kind::waitingForApp);
}

// A killed Nulva leaves its last snapshot behind: once the bus says that Nulva is gone, the
// widget waits for it as after a clean quit; while the bus cannot tell, the file decides.
TEST(NulvaWidgetProviderTest, AGoneWriterLeavesNothingToShow)
{
    using Writer = NulvaWidgetProvider::Writer;
    // A gone writer overrules the file, whether its snapshot is still valid or has run out, and
    // the reload then takes the 15 minutes of waiting, not the 10 the snapshot had left. An
    // unknown writer gives the same result as a running one. The reason stays empty unless the
    // widget waits, even for a stale entry.
    const struct {
        Writer writer;
        std::string validUntil;
        Kind kind;
        const char* why;
        double reloadMinutes;
    } rows[] = {
        {Writer::running, inMinutes(10), Kind::ready, "", 10},
        {Writer::unknown, inMinutes(10), Kind::ready, "", 10},
        {Writer::gone, inMinutes(10), Kind::waitingForApp, "Nulva is not running", 15},
        {Writer::gone, inMinutes(-10), Kind::waitingForApp, "Nulva is not running", 15},
        {Writer::unknown, inMinutes(-10), Kind::stale, "", 15},
    };
    for (const auto& row : rows) {
        Container container;
        container.write(snapshotText(row.validUntil));
        std::string why;
        const auto timeline = container.provider().timeline(now, row.writer, &why);
        EXPECT_EQ(timeline.entry.date, now);
        EXPECT_EQ(timeline.entry.state.kind(), row.kind) << int(row.writer) << " " << row.validUntil;
        EXPECT_EQ(why, row.why);
        EXPECT_EQ(timeline.reloadDate, now + row.reloadMinutes * 60);
    }
}

} // namespace
} // namespace nulva
