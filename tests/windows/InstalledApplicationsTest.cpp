/*
 * Checks the index of installed applications, and the quiet list resolved through it, against
 * desktop entries written into two temporary folders. InstalledApplications scans on an inline
 * executor and hands the result over on a virtual main loop, so each refresh needs loop.drain()
 * before its outcome can be read. Folder times are pushed forward by hand, so that a change shows
 * even where the file system keeps coarse times.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/Executor.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/InstalledApplicationsIndex.h"
#include "tests/support/TempFolder.h"
#include "windows/InstalledApplications.h"
#include "windows/QuietAppList.h"

namespace nulva {
namespace {

namespace fs = std::filesystem;

// The extra text follows Exec inside the same group, so each added line has to bring its own
// newline.
std::string entry(const std::string& name, const std::string& extra = "")
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
}

class InstalledApplicationsTest : public ::testing::Test {
protected:
    // Two folders as the data home's and a system one.
    std::vector<fs::path> folders() const { return {home.path(), system.path()}; }

    test::TempFolder home;
    test::TempFolder system;
};

TEST_F(InstalledApplicationsTest, QuietListShowsResolvedIdsKeepsTheRestAndEdits)
{
    system.write("us.zoom.Zoom.desktop", entry("Zoom", "StartupWMClass=zoom\n"));
    system.write("org.gnome.Calls.desktop", entry("Calls"));
    const InstalledApplicationsIndex index = InstalledApplicationsIndex::scan(folders(), "en");

    // Of the five ids, the first matches no entry and the last is empty, so neither is shown; both
    // stay in the stored list when another id is removed. The repeated zoom is shown twice.
    const platform::StringList stored = {"com.apple.FaceTime", "zoom", "org.gnome.Calls", "zoom", ""};
    const std::vector<QuietApp> shown = QuietAppList::shown(stored, index);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].bundleID, "zoom") << "the stored id, resolved by window class";
    EXPECT_EQ(shown[0].name, "Zoom");
    EXPECT_EQ(shown[1].bundleID, "org.gnome.Calls");
    EXPECT_EQ(shown[2].bundleID, "zoom");

    EXPECT_EQ(QuietAppList::removing(stored, "zoom"),
              (platform::StringList{"com.apple.FaceTime", "org.gnome.Calls", ""})) << "every equal entry, order kept";
    EXPECT_EQ(QuietAppList::removing(stored, "absent"), stored);
    // b is already there and the second c repeats one just added, so c and d are all that is
    // appended.
    EXPECT_EQ(QuietAppList::adding({"a", "b"}, {"b", "c", "d", "c"}), (platform::StringList{"a", "b", "c", "d"}));
    EXPECT_EQ(QuietAppList::adding({"a"}, {}), (platform::StringList{"a"}));
}

TEST_F(InstalledApplicationsTest, ScansOnTheWorkerAndAgainOnlyWhenAFolderChanged)
{
    platform::VirtualRunLoop loop;
    platform::InlineExecutor worker;
    int scans = 0;
    InstalledApplications applications(worker, [&] {
        ++scans;
        return folders();
    });
    system.write("one.desktop", entry("One"));
    EXPECT_TRUE(applications.index().value()->applications().empty());

    std::vector<std::size_t> published;
    // A new subscriber is first given the current value, here the empty index; dropping it leaves
    // just the changes in published.
    auto subscription = applications.index().publisher().dropFirst().sink(
        [&](const auto& index) { published.push_back(index->applications().size()); });
    applications.refresh("en");
    EXPECT_TRUE(published.empty()) << "handed over on the main loop";
    loop.drain();
    EXPECT_EQ(published, std::vector<std::size_t>{1});
    const auto first = applications.index().value();

    applications.refresh("en");
    loop.drain();
    EXPECT_EQ(published.size(), 1u) << "nothing changed: the index is kept";
    EXPECT_EQ(applications.index().value(), first);

    // A new entry in a subfolder: the subfolder's time changes.
    system.write("sub/two.desktop", entry("Two"));
    fs::last_write_time(system.path(), fs::last_write_time(system.path()) + std::chrono::seconds(1));
    applications.refresh("en");
    loop.drain();
    EXPECT_EQ(published, (std::vector<std::size_t>{1, 2}));
    // The id is built from the path below the folder, with a hyphen for the separator:
    // sub/two.desktop becomes sub-two.
    EXPECT_NE(applications.index().value()->find("sub-two"), nullptr);

    // This time the root folder is left alone and just the subfolder's time moves, so a look at
    // the root alone would miss the removal.
    fs::last_write_time(system.path() / "sub", fs::last_write_time(system.path() / "sub") + std::chrono::seconds(1));
    fs::remove(system.path() / "sub" / "two.desktop");
    // Removing the file sets the folder's time to the present, which could equal the one already
    // scanned, so it is moved on from there.
    fs::last_write_time(system.path() / "sub", fs::last_write_time(system.path() / "sub") + std::chrono::seconds(2));
    applications.refresh("en");
    loop.drain();
    EXPECT_EQ(published, (std::vector<std::size_t>{1, 2, 1}));

    // No file or folder has changed since the last scan, so the language alone has to cause the
    // fourth index.
    applications.refresh("de");
    loop.drain();
    EXPECT_EQ(published.size(), 4u) << "another language reads the names again";
}

TEST_F(InstalledApplicationsTest, OneLogLinePerScanForItsSkippedEntries)
{
    platform::VirtualRunLoop loop;
    platform::InlineExecutor worker;
    platform::CapturingLogSink logs;
    system.write("a.desktop", "broken");
    // The byte FF cannot occur in UTF-8, so this entry is skipped for its name, while the one
    // before has no group at all. Both are counted in the single line.
    system.write("b.desktop", "[Desktop Entry]\nName=\xff\n");
    system.write("c.desktop", entry("Fine"));
    InstalledApplications applications(worker, [&] { return folders(); });
    applications.refresh("en");
    loop.drain();
    EXPECT_EQ(logs.messages("settings"), std::vector<std::string>{"installed applications: 1 shown, 2 entries skipped"});
}

} // namespace
} // namespace nulva
