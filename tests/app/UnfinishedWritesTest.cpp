/*
 * Plants half-written files named after a dead process and after this one, sweeps them with
 * UnfinishedWrites, and checks that the dead writer's files go while the living one's stay. The
 * folders are built from XDG variables, so both are redirected into a temporary folder before
 * ownFolders() is asked. The swapped-in standard defaults must be put back at the end, since the
 * replacement lives on the test's stack.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/UnfinishedWrites.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace nulva {
namespace {

namespace fs = std::filesystem;

// A pid that no process has: beyond the kernel's largest.
std::string pidNotRunning()
{
    std::ifstream limit("/proc/sys/kernel/pid_max");
    // Stays in force when the file cannot be opened, since reading from a failed stream leaves the
    // variable alone; the result is then 4194305.
    long largest = 4194304;
    limit >> largest;
    return std::to_string(largest + 1);
}

// A save killed halfway left its temporary file (a day file of megabytes) that no restart
// ever removed. The next start removes those of writers that run no more, wherever Nulva
// writes, and in the shared autostart folder only those of its own entry.
TEST(UnfinishedWritesTest, TemporariesOfAKilledNulvaGoFromEveryFolderItWrites)
{
    test::TempFolder dir;
    test::ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    test::ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
    platform::UserDefaults defaults(dir / "config" / "studio.quorvale.Nulva" / "defaults.json");
    platform::UserDefaults* previous = platform::UserDefaults::setStandard(&defaults);

    std::vector<fs::path> folders = UnfinishedWrites::ownFolders();
    // Only membership is checked, so the list may hold more folders; the counts below follow
    // folders.size() and hold either way.
    for (const fs::path& expected : {dir / "data" / "Nulva" / "History", dir / "config" / "studio.quorvale.Nulva",
                                     dir / "data" / "QZ7WM4RT2N.studio.quorvale.Nulva"})
        EXPECT_NE(std::find(folders.begin(), folders.end(), expected), folders.end()) << expected;
    const fs::path autostart = dir / "config" / "autostart";
    const std::string gone = pidNotRunning();
    const std::string own = std::to_string(::getpid());
    const auto plant = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "half written";
    };
    for (const fs::path& folder : folders) {
        plant(folder / (".2026-12-12.json.tmp-" + gone + "-7-4242"));
        // Differs from the file above in the pid alone, so its survival shows that a running
        // writer is spared.
        plant(folder / (".2026-12-12.json.tmp-" + own + "-7-4242"));
    }
    plant(autostart / (".studio.quorvale.Nulva.desktop.tmp-" + gone + "-0-1"));
    plant(autostart / (".other.desktop.tmp-" + gone + "-0-1"));

    platform::CapturingLogSink log;
    // One file per own folder and one in autostart: three folders would give 4.
    EXPECT_EQ(UnfinishedWrites::removeAll(), folders.size() + 1);
    for (const fs::path& folder : folders) {
        EXPECT_FALSE(fs::exists(folder / (".2026-12-12.json.tmp-" + gone + "-7-4242"))) << folder;
        EXPECT_TRUE(fs::exists(folder / (".2026-12-12.json.tmp-" + own + "-7-4242"))) << "a write of this process";
    }
    EXPECT_FALSE(fs::exists(autostart / (".studio.quorvale.Nulva.desktop.tmp-" + gone + "-0-1")));
    EXPECT_TRUE(fs::exists(autostart / (".other.desktop.tmp-" + gone + "-0-1"))) << "another program's";
    EXPECT_EQ(log.count(platform::strprintf("removed %zu temporary files of unfinished saves", folders.size() + 1)), 1u);

    EXPECT_EQ(UnfinishedWrites::removeAll(), 0u);
    // The sink has listened since before the first sweep, so one entry covers both.
    EXPECT_EQ(log.entries().size(), 1u) << "nothing to tell the second time";
    platform::UserDefaults::setStandard(previous);
}

} // namespace
} // namespace nulva
