#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/AtomicFile.h"
#include "tests/support/TempFolder.h"

using platform::readFile;
using platform::writeFileAtomically;

namespace {

std::vector<std::string> namesIn(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, WritesCreatesFoldersReplacesAndLeavesNoTemporaryFile)
{
    nulva::test::TempFolder dir;
    const auto path = dir / "History" / "2026" / "day.json";
    ASSERT_TRUE(writeFileAtomically(path, "first"));
    ASSERT_TRUE(writeFileAtomically(path, std::string("second\0binary", 13)));

    const auto read = readFile(path);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, std::string("second\0binary", 13));
    EXPECT_EQ(namesIn(path.parent_path()), (std::vector<std::string>{"day.json"}));

    ASSERT_TRUE(writeFileAtomically(path, ""));
    EXPECT_EQ(readFile(path).bytes, "");
}

TEST(AtomicFile, FailedWriteIsReportedAndCleansUp)
{
    nulva::test::TempFolder dir;
    ASSERT_TRUE(writeFileAtomically(dir / "plain", "not a folder"));

    struct Row {
        const char* name;
        std::filesystem::path target;
        std::string error;
    };
    const std::vector<Row> table{
        {"parent is a regular file", dir / "plain" / "day.json", "Not a directory"},
        {"deeper under a regular file", dir / "plain" / "a" / "day.json", "Not a directory"},
    };
    ASSERT_TRUE(writeFileAtomically(dir / "folder" / "inside", "x"));
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const auto result = writeFileAtomically(row.target, "content");
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(row.error), std::string::npos) << result.error;
    }
    // Renaming over a folder fails only after the temporary file was written.
    const auto overFolder = writeFileAtomically(dir / "folder", "content");
    EXPECT_FALSE(overFolder);
    EXPECT_NE(overFolder.error.find("Is a directory"), std::string::npos) << overFolder.error;
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"folder", "plain"}));
    EXPECT_EQ(readFile(dir / "plain").bytes, "not a folder");
}

TEST(AtomicFile, ReadTellsMissingFromOtherFailures)
{
    nulva::test::TempFolder dir;
    const auto missing = readFile(dir / "missing.json");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.notFound);

    const auto folder = readFile(dir.path());
    EXPECT_FALSE(folder.ok);
    EXPECT_FALSE(folder.notFound);
    EXPECT_FALSE(folder.error.empty());
}

TEST(AtomicFile, ConcurrentWritersNeverMixContent)
{
    nulva::test::TempFolder dir;
    const auto path = dir / "snapshot.json";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const std::string content(100000, static_cast<char>('a' + t));
            for (int i = 0; i < 20; ++i)
                EXPECT_TRUE(writeFileAtomically(path, content));
        });
    }
    for (auto& thread : threads)
        thread.join();

    const auto read = readFile(path);
    ASSERT_EQ(read.bytes.size(), 100000u);
    EXPECT_EQ(read.bytes.find_first_not_of(read.bytes[0]), std::string::npos);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"snapshot.json"}));
}

} // namespace
