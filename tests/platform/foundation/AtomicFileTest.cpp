/*
 * Exercises atomic file writing, bounded reading, temporary-file naming and the removal of
 * leftover temporaries against a real file system. Most tests work in a fresh temporary folder,
 * write through the library, then read the result back and list the folder, so that both the
 * content and any forgotten temporary file show. Tests that change process-wide state either put
 * it back before asserting, as with the umask, or run inside a child process, as with the
 * file-size limit and the mount namespace. A child reports by text: an empty string means success,
 * and anything else says which promise was broken.
 */
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/AtomicFile.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/InChild.h"
#include "tests/support/TempFolder.h"

using nulva::test::inChild;
using platform::AtomicWriteOptions;
using platform::readRegularFile;
using platform::writeFileAtomically;

namespace {

// The bound of 1 << 24 is 16777216 bytes, far above the largest content read back here (100000
// bytes), so it never decides a result.
platform::ReadResult readBack(const std::filesystem::path& path)
{
    return readRegularFile(path, 1 << 24);
}

// Lists one level only, and includes dot files, which is what makes a forgotten temporary visible
// to the callers.
std::vector<std::string> namesIn(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no order, so the names are sorted to compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// A pid that no process has: beyond the kernel's largest.
int pidNotRunning()
{
    std::ifstream limit("/proc/sys/kernel/pid_max");
    // Stands when the file cannot be opened, because the extraction then leaves the variable as it
    // is.
    int largest = 4194304;
    limit >> largest;
    return largest + 1;
}

unsigned modeOf(const std::filesystem::path& path)
{
    // Zeroed first, so a failed stat yields mode 0, which matches no expected mode in the tests.
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Drops the file type bits and keeps the permissions together with set-user-id, set-group-id
    // and sticky.
    return info.st_mode & 07777;
}

// A write that fails part-way leaves the old content and no temporary file.
std::string failsPartWayAndKeepsTheOldContent(const std::filesystem::path& dir, const std::string& expectedError)
{
    // Three bytes fit into both kinds of limited room used by the callers. A failure here means
    // the setup is wrong, not the behaviour under test, hence its own message.
    if (!writeFileAtomically(dir / "day.json", "old"))
        return "the small write failed";
    // 1 << 20 is 1048576 bytes, more than the 4096-byte file limit and the 64 KiB tmpfs, so the
    // write starts and then runs out of room.
    const auto result = writeFileAtomically(dir / "day.json", std::string(1 << 20, 'x'));
    if (result)
        return "a write beyond the room succeeded";
    if (result.error.find(expectedError) == std::string::npos)
        return "error: " + result.error;
    if (readBack(dir / "day.json").bytes != "old")
        return "the old content was lost";
    // Exact equality catches a leftover under any name, without knowing how temporaries are
    // called.
    if (namesIn(dir) != std::vector<std::string>{"day.json"})
        return "a temporary file was left";
    return {};
}

TEST(AtomicFile, WritesCreatesFoldersReplacesAndLeavesNoTemporaryFile)
{
    nulva::test::TempFolder dir;
    // Neither History nor 2026 exists yet, so the first write has to create two levels of folders.
    const auto path = dir / "History" / "2026" / "day.json";
    ASSERT_TRUE(writeFileAtomically(path, "first"));
    // The length is given because the constructor would otherwise stop at the NUL: 6 + 1 + 6 = 13
    // bytes, not 6.
    ASSERT_TRUE(writeFileAtomically(path, std::string("second\0binary", 13)));

    const auto read = readBack(path);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, std::string("second\0binary", 13));
    EXPECT_EQ(namesIn(path.parent_path()), (std::vector<std::string>{"day.json"}));

    ASSERT_TRUE(writeFileAtomically(path, ""));
    EXPECT_EQ(readBack(path).bytes, "");
}

TEST(AtomicFile, FailedWriteIsReportedAndCleansUp)
{
    nulva::test::TempFolder dir;
    // A regular file that the first two rows use as if it were a folder.
    ASSERT_TRUE(writeFileAtomically(dir / "plain", "not a folder"));

    struct Row {
        const char* name;
        std::filesystem::path target;
        std::string error;
    };
    const std::vector<Row> table{
        {"parent is a regular file", dir / "plain" / "day.json", "Not a directory"},
        {"deeper under a regular file", dir / "plain" / "a" / "day.json", "Not a directory"},
        // The temporary's name is cut short, so it is the rename that fails here.
        {"name too long", dir / "folder" / std::string(300, 'n'), "File name too long"},
    };
    // Creates the folder that the third row writes into and that the last write tries to replace.
    ASSERT_TRUE(writeFileAtomically(dir / "folder" / "inside", "x"));
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const auto result = writeFileAtomically(row.target, "content");
        EXPECT_FALSE(result);
        // The result converts to bool and also has an ok field; callers may use either, so both
        // must report the failure.
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(row.error), std::string::npos) << result.error;
    }
    // Renaming over a folder fails only after the temporary file was written.
    const auto overFolder = writeFileAtomically(dir / "folder", "content");
    EXPECT_FALSE(overFolder);
    EXPECT_NE(overFolder.error.find("Is a directory"), std::string::npos) << overFolder.error;
    // Taken after all the failures, so a temporary left in this folder by any of them would appear
    // beside the two expected names.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"folder", "plain"}));
    EXPECT_EQ(readBack(dir / "plain").bytes, "not a folder");
}

TEST(AtomicFile, TemporaryFolderAndModeOptions)
{
    nulva::test::TempFolder dir;
    // Writing the placeholder creates staging and queue in one go; removing it leaves the queue
    // empty.
    ASSERT_TRUE(writeFileAtomically(dir / "staging" / "queue" / "placeholder", ""));
    std::filesystem::remove(dir / "staging" / "queue" / "placeholder");

    // Staged beside the queue: whoever lists the queue never sees a temporary.
    const AtomicWriteOptions staged{.temporaryFolder = dir / "staging", .mode = 0600};
    ASSERT_TRUE(writeFileAtomically(dir / "staging" / "queue" / "report.json", "{}", staged));
    EXPECT_EQ(readBack(dir / "staging" / "queue" / "report.json").bytes, "{}");
    // The temporary passed through staging, so only the queue folder may remain there after the
    // rename.
    EXPECT_EQ(namesIn(dir / "staging"), (std::vector<std::string>{"queue"}));

    // The temporary folder named here is the regular file written above, so no temporary can be
    // created and the write must say why.
    const auto intoFile = writeFileAtomically(dir / "staging" / "queue" / "other.json", "{}",
                                              {.temporaryFolder = dir / "staging" / "queue" / "report.json"});
    EXPECT_FALSE(intoFile);
    EXPECT_NE(intoFile.error.find("Not a directory"), std::string::npos) << intoFile.error;

    struct Row {
        const char* name;
        std::optional<unsigned> mode;
        mode_t umask;
        unsigned expected;
    };
    // With no mode, 0666 & ~022 gives 0644. With a mode, the umask must not count: 0600 & ~0377
    // would leave only 0400, yet 0600 is expected. The rows share one path and their order
    // matters, since the last one needs the 0600 file of the row before it to show that the old
    // mode is not carried over.
    const Row table[] = {
        {"the umask shapes the default", std::nullopt, 022, 0644},
        {"private", 0600, 022, 0600},
        {"private under a strict umask", 0600, 0377, 0600},
        {"an exact mode replaces a private file's", 0644, 0, 0644},
    };
    const auto path = dir / "secret";
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // The umask belongs to the whole process. It is restored before the ASSERT below, which
        // would otherwise leave the test with the row's umask still set for later tests.
        const mode_t saved = ::umask(row.umask);
        const auto result = writeFileAtomically(path, "value", {.mode = row.mode});
        ::umask(saved);
        ASSERT_TRUE(result) << result.error;
        EXPECT_EQ(modeOf(path), row.expected);
        EXPECT_EQ(readBack(path).bytes, "value");
    }
}

TEST(AtomicFile, TemporaryNameCarriesThePidAndFitsAnyFileName)
{
    // A dot, the target's name, then .tmp- and three numbers, the first being the pid.
    const std::regex pattern(R"(\.(.*)\.tmp-(\d+)-(\d+)-(\d+))");
    // 255 bytes is the usual limit for one file name on Linux. A target that long leaves no space
    // for the suffix, so its name has to be shortened inside the temporary's.
    for (const std::string& name : {std::string("day.json"), std::string(255, 'n')}) {
        const std::string temporary = platform::atomicTemporaryName(std::filesystem::path("/some/folder") / name);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(temporary, match, pattern)) << temporary;
        // rfind with position 0 finds a match only at the start, so this accepts the full name as
        // well as a shortened one.
        EXPECT_EQ(name.rfind(match[1].str(), 0), 0u) << "a prefix of the target's name";
        EXPECT_EQ(std::stol(match[2].str()), long(::getpid()));
        EXPECT_LE(temporary.size(), 255u);
    }
    // Two writes to the same target in one process need different temporaries, or they would write
    // into each other's file.
    EXPECT_NE(platform::atomicTemporaryName("a"), platform::atomicTemporaryName("a"));
}

TEST(AtomicFile, TheTemporaryNameParsesBackAndNothingElseDoes)
{
    const std::string made = platform::atomicTemporaryName("/some/folder/2026-12-12.json");
    const auto parts = platform::parseAtomicTemporaryName(made);
    ASSERT_TRUE(parts) << made;
    EXPECT_EQ(parts->target, "2026-12-12.json");
    EXPECT_EQ(parts->pid, int(::getpid()));
    // The target itself ends like a temporary. Only the last suffix may be taken off, which leaves
    // a.tmp-1-2-3 and pid 77.
    const auto dotted = platform::parseAtomicTemporaryName(".a.tmp-1-2-3.tmp-77-7-123456");
    ASSERT_TRUE(dotted);
    EXPECT_EQ(dotted->target, "a.tmp-1-2-3");
    EXPECT_EQ(dotted->pid, 77);
    // Near misses: no leading dot, two or four numbers, a pid that is letters, zero, absent or too
    // large for an int (99999999999), a missing last number, an empty target, a trailing space and
    // capitals. Accepting one could make the cleanup delete a file that is no temporary.
    for (const char* other : {"2026-12-12.json", ".2026-12-12.json", "2026-12-12.json.tmp-1-2-3", ".x.tmp-1-2",
                              ".x.tmp-1-2-3-4", ".x.tmp-a-2-3", ".x.tmp-0-2-3", ".x.tmp--2-3", ".x.tmp-1-2-",
                              ".x.tmp-99999999999-2-3", "..tmp-1-2-3", ".x.tmp-1-2-3 ", ".x.TMP-1-2-3"})
        EXPECT_FALSE(platform::parseAtomicTemporaryName(other)) << other;
}

// A write killed halfway leaves its temporary file (megabytes for a day file) that nothing
// else ever removes. Only those of a writer that runs no more go.
TEST(AtomicFile, StaleTemporariesOfWritersThatRunNoMoreAreRemoved)
{
    nulva::test::TempFolder dir;
    const std::string gone = std::to_string(pidNotRunning());
    const std::string own = std::to_string(::getpid());
    // The parent stands for another live writer, whose half-written file must not be taken away.
    const std::string running = std::to_string(::getppid());
    const auto plant = [&](const std::string& name) { std::ofstream(dir / name) << "half a day"; };
    // Only the first two names qualify. The others are turned down by the filter, belong to a
    // living pid, or do not have the form of a temporary; notes.tmp- lacks the leading dot.
    for (const std::string& name : std::vector<std::string>{".2026-12-12.json.tmp-" + gone + "-7-123", ".defaults.json.tmp-" + gone + "-0-9",
                                    ".other.desktop.tmp-" + gone + "-1-1", ".2026-12-12.json.tmp-" + own + "-7-123",
                                    ".2026-12-12.json.tmp-" + running + "-7-123", "2026-12-12.json",
                                    "notes.tmp-" + gone + "-1-1"})
        plant(name);
    // The folder and the link carry proper temporary names of a dead writer, yet they stay,
    // because only regular files are removed.
    std::filesystem::create_directories(dir / (".folder.tmp-" + gone + "-1-1"));
    std::filesystem::create_symlink("2026-12-12.json", dir / (".link.tmp-" + gone + "-1-1"));

    // The filter is given the target parsed out of the name, without dot and suffix, and keeps
    // other.desktop by returning false.
    auto removed = platform::removeStaleTemporaries(dir.path(), [](std::string_view target) { return target != "other.desktop"; });
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{".2026-12-12.json.tmp-" + gone + "-7-123",
                                                 ".defaults.json.tmp-" + gone + "-0-9"}));
    // Seven files, one folder and one link make 9 entries; 9 - 2 removed = 7.
    EXPECT_EQ(namesIn(dir.path()).size(), 7u);
    EXPECT_TRUE(platform::removeStaleTemporaries(dir / "missing").empty());
}

// Where the disk or the file-size limit runs out, the write fails and loses nothing.
TEST(AtomicFile, NoRoomLeftFailsAndKeepsTheOldContent)
{
    nulva::test::TempFolder limited;
    // A lowered hard limit cannot be raised again without privilege, so it is set in a child
    // process that ends afterwards.
    const std::string overLimit = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // By default SIGXFSZ would kill the process at the limit. With the signal ignored, as done
        // above, the write call fails with EFBIG instead and the error can be reported.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return failsPartWayAndKeepsTheOldContent(limited.path(), "File too large");
    });
    EXPECT_EQ(overLimit, "");

    // A small tmpfs, mounted in the child's own mount namespace so that nobody else sees it.
    nulva::test::TempFolder full;
    const std::string diskFull = inChild([&]() -> std::string {
        // A new mount namespace needs privilege, which many build machines do not give. The reason
        // travels back as text with a prefix that the parent recognises.
        if (::unshare(CLONE_NEWNS) != 0)
            return "skip: no mount namespace: " + std::string(std::strerror(errno));
        // All mounts are made private first; with shared propagation the tmpfs would also show up
        // outside the child's namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", full.path().c_str(), "tmpfs", 0, "size=64k") != 0)
            return "skip: cannot mount a tmpfs: " + std::string(std::strerror(errno));
        return failsPartWayAndKeepsTheOldContent(full.path(), "No space left on device");
    });
    // The prefix is 6 characters long, which substr cuts off. The file-size half has already been
    // checked by now, so skipping loses only the full-disk half.
    if (diskFull.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << diskFull.substr(6);
    EXPECT_EQ(diskFull, "");
}

TEST(AtomicFile, ReadTellsMissingFromOtherFailures)
{
    nulva::test::TempFolder dir;
    const auto missing = readBack(dir / "missing.json");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.notFound);

    // A folder exists but cannot be read as a file, so the caller must get an error and not the
    // answer that nothing is there.
    const auto folder = readBack(dir.path());
    EXPECT_FALSE(folder.ok);
    EXPECT_FALSE(folder.notFound);
    EXPECT_FALSE(folder.error.empty());
}

// Whatever stands in place of a file, the reader answers at once, without reading what it
// must refuse: a FIFO blocked the start for good, a link to /dev/zero filled the memory.
TEST(AtomicFile, TheReaderRefusesHostileFilesBeforeReading)
{
    using Read = nulva::test::HostileFile::Read;
    constexpr std::size_t bound = 256 * 1024;
    for (const auto& hostile : nulva::test::hostileFiles()) {
        SCOPED_TRACE(nulva::test::describe(hostile));
        nulva::test::TempFolder dir;
        const auto path = dir / "defaults.json";
        // The maker gets the same bound as the reader, so both agree on what is too large.
        hostile.make(path, bound);
        const auto read = readRegularFile(path, bound);
        // Deeply nested JSON is an ordinary file to the reader, which does not parse. It is the
        // one kind here that reads successfully.
        EXPECT_EQ(read.ok, hostile.read == Read::tooDeepJson);
        EXPECT_EQ(read.notRegular, hostile.read == Read::notRegular);
        EXPECT_EQ(read.tooLarge, hostile.read == Read::tooLarge);
        EXPECT_EQ(read.notFound, hostile.read == Read::notFound);
        // The error text and ok must agree in both directions: success carries no message, and
        // failure carries one.
        EXPECT_EQ(read.error.empty(), read.ok) << read.error;
        if (!read.ok) {
            EXPECT_TRUE(read.bytes.empty());
        }
    }
}

TEST(AtomicFile, TheBoundIsInclusiveAndHoldsForFilesThatTellNoSize)
{
    nulva::test::TempFolder dir;
    const auto path = dir.write("day.json", std::string(100, 'x'));
    EXPECT_TRUE(readRegularFile(path, 100).ok);
    // 100 bytes pass a bound of 100 and fail one of 99; an empty file passes even a bound of 0.
    EXPECT_TRUE(readRegularFile(path, 99).tooLarge);
    EXPECT_TRUE(readRegularFile(dir.write("empty", ""), 0).ok);

    // The kernel's files say they are empty: read up to the bound, no further.
    const auto status = readRegularFile("/proc/self/status", 64 * 1024);
    ASSERT_TRUE(status.ok) << status.error;
    // A field from the body of the file, which proves that content was read although the reported
    // size is 0.
    EXPECT_NE(status.bytes.find("VmRSS"), std::string::npos);
    // The size tells nothing in advance, so the excess is noticed only while reading. The part
    // already read is dropped, and no cut-off content reaches the caller.
    const auto cut = readRegularFile("/proc/self/status", 16);
    EXPECT_TRUE(cut.tooLarge);
    EXPECT_TRUE(cut.bytes.empty());
}

TEST(AtomicFile, ConcurrentWritersNeverMixContent)
{
    nulva::test::TempFolder dir;
    const auto path = dir / "snapshot.json";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it; path can be a reference
        // since the threads are joined before it goes.
        threads.emplace_back([&, t] {
            // Each thread writes a single letter, 'a' to 'd', so one foreign byte is enough to
            // reveal mixed content.
            const std::string content(100000, static_cast<char>('a' + t));
            for (int i = 0; i < 20; ++i)
                EXPECT_TRUE(writeFileAtomically(path, content));
        });
    }
    for (auto& thread : threads)
        thread.join();

    const auto read = readBack(path);
    // Must hold before bytes[0] is used below, as a failed read has no first byte.
    ASSERT_EQ(read.bytes.size(), 100000u);
    // Which thread comes last is open, so the bytes are compared with the first one and not with a
    // fixed letter.
    EXPECT_EQ(read.bytes.find_first_not_of(read.bytes[0]), std::string::npos);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"snapshot.json"}));
}

} // namespace
