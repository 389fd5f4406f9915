/*
 * Writes desktop entries into two temporary folders, scans them and checks which applications the
 * index holds and under which ids and names. A scan takes the folders in order of precedence and a
 * language, and gives back a finished index that is then searched by id or window class. One test
 * covers readable entries that are shadowed or not meant to be shown, the other covers files that
 * cannot serve as entries. The fixture gives each test fresh folders.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "posture/InstalledApplicationsIndex.h"
#include "tests/support/TempFolder.h"

namespace nulva {
namespace {

namespace fs = std::filesystem;

std::string entry(const std::string& name, const std::string& extra = "")
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
}

std::vector<std::string> idsOf(const InstalledApplicationsIndex& index)
{
    std::vector<std::string> ids;
    for (const InstalledApplication& application : index.applications())
        ids.push_back(application.id);
    return ids;
}

class InstalledApplicationsIndexTest : public ::testing::Test {
protected:
    // Two folders as the data home's and a system one.
    std::vector<fs::path> folders() const { return {home.path(), system.path()}; }

    test::TempFolder home;
    test::TempFolder system;
};

TEST_F(InstalledApplicationsIndexTest, ShownEntriesEarlierFoldersShadowing)
{
    home.write("org.gnome.Nautilus.desktop", entry("My Files"));
    home.write("editor.desktop", entry("Editor", "Hidden=true\n"));
    // The German name stands in the shadowed entry. The scan in German below still gives My Files,
    // because a later folder's copy does not lend its translation.
    system.write("org.gnome.Nautilus.desktop", entry("Files", "Name[de]=Dateien\n"));
    system.write("editor.desktop", entry("Editor"));
    // The subfolder becomes part of the id, joined with a dash: kde/org.kde.dolphin.desktop is
    // found as kde-org.kde.dolphin.
    system.write("kde/org.kde.dolphin.desktop", entry("Dolphin", "StartupWMClass=dolphin\nIcon=system-file-manager\n"));
    system.write("tool.desktop", entry("Tool", "NoDisplay=true\n"));
    system.write("link.desktop", "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org\n");
    system.write("zoom.desktop", entry("Zoom", "StartupWMClass=zoom\nIcon=/opt/zoom/zoom.png\n"));
    system.write("readme.txt", entry("Not an entry"));

    const InstalledApplicationsIndex index = InstalledApplicationsIndex::scan(folders(), "de");
    EXPECT_EQ(idsOf(index), (std::vector<std::string>{"kde-org.kde.dolphin", "org.gnome.Nautilus", "zoom"}))
        << "by name; the data home's hidden editor hides the system's; no display, links and other files left out";
    EXPECT_EQ(index.find("org.gnome.Nautilus")->name, "My Files") << "the earlier folder wins";
    EXPECT_EQ(index.find("kde-org.kde.dolphin")->icon, "system-file-manager");
    EXPECT_EQ(index.find("dolphin")->id, "kde-org.kde.dolphin") << "by window class";
    EXPECT_EQ(index.find("zoom")->icon, "/opt/zoom/zoom.png");
    EXPECT_EQ(index.find("editor"), nullptr);
    EXPECT_EQ(index.find("tool"), nullptr);
    EXPECT_EQ(index.find("missing"), nullptr);
    EXPECT_EQ(index.skipped(), 0u);

    // The system's name in German, had the data home not shadowed it.
    EXPECT_EQ(InstalledApplicationsIndex::scan({system.path()}, "de_AT").find("org.gnome.Nautilus")->name, "Dateien");
}

TEST_F(InstalledApplicationsIndexTest, DamagedEntriesAreSkippedAndCountedNeverFatal)
{
    system.write("good.desktop", entry("Good"));
    // The byte e9 followed by a newline is not valid UTF-8, so this name cannot be read as text.
    system.write("latin1.desktop", "[Desktop Entry]\nType=Application\nName=Caf\xe9\n");
    system.write("noname.desktop", "[Desktop Entry]\nType=Application\nExec=true\n");
    system.write("empty.desktop", "");
    system.write("garbage.desktop", "\x7f" "ELF\x01\x02\x00\x00");
    // A comment line of 307200 characters in an otherwise good entry, so its size is what keeps it
    // out.
    system.write("huge.desktop", entry("Huge", "# " + std::string(300 * 1024, 'x') + "\n"));
    system.write("escapes.desktop", entry("Odd \\q name\\"));
    fs::create_directories(system.path() / "folder.desktop");
    // Neither stalls the scan: a pipe would block an ordinary open, a device never ends.
    ASSERT_EQ(::mkfifo((system.path() / "pipe.desktop").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", system.path() / "zero.desktop");

    const InstalledApplicationsIndex index = InstalledApplicationsIndex::scan(folders(), "en");
    // The order is by name, Good before Odd; by id, escapes would come first.
    EXPECT_EQ(idsOf(index), (std::vector<std::string>{"good", "escapes"}));
    EXPECT_EQ(index.find("escapes")->name, "Odd \\q name\\");
    // Eight of the ten names in the folder give no application, but the count is five: not
    // everything left out counts as skipped.
    EXPECT_EQ(index.skipped(), 5u);
    EXPECT_TRUE(InstalledApplicationsIndex::scan({"/nonexistent/folder", ""}, "en").applications().empty());
}

} // namespace
} // namespace nulva
