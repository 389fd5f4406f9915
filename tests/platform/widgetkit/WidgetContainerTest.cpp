/*
 * Checks where a widget's snapshot is kept and how it is written, read and removed. The first test
 * sets the environment for each row and compares the folder chosen. The second works in a
 * temporary folder and follows a snapshot from its first write to its removal.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/widgetkit/WidgetContainer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace platform {
namespace {

using nulva::test::ScopedEnv;

TEST(WidgetContainerTest, TheFolderFromTheDataHomeOrNone)
{
    // An absolute data home is used as it is. Unset, empty or relative, it gives way to
    // .local/share under HOME, which must be absolute too.
    const struct {
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::string identifier;
        std::optional<std::string> folder;
    } rows[] = {
        {"/data", "/home/u", "group.id", "/data/group.id"},
        {std::nullopt, "/home/u", "group.id", "/home/u/.local/share/group.id"},
        {"", "/home/u", "group.id", "/home/u/.local/share/group.id"},
        {"relative/data", "/home/u", "group.id", "/home/u/.local/share/group.id"},
        // No data folder at all: none, never the temporary folder.
        {std::nullopt, std::nullopt, "group.id", std::nullopt},
        {"relative", "also/relative", "group.id", std::nullopt},
        // The identifier names one folder, nothing else.
        {"/data", "/home/u", "../escape", std::nullopt},
        {"/data", "/home/u", "..", std::nullopt},
        {"/data", "/home/u", "", std::nullopt},
    };
    for (const auto& row : rows) {
        ScopedEnv data("XDG_DATA_HOME", row.dataHome);
        ScopedEnv home("HOME", row.home);
        const auto folder = WidgetContainer::folder(row.identifier);
        // Turned into an optional string so that a missing folder compares like any other result.
        EXPECT_EQ(folder ? std::optional(folder->string()) : std::nullopt, row.folder)
            << row.dataHome.value_or("-") << " " << row.home.value_or("-") << " " << row.identifier;
    }
}

TEST(WidgetContainerTest, WriteReadAndRemove)
{
    nulva::test::TempFolder dir;
    // Neither level exists yet, so the write has to create both.
    const auto folder = dir / "deep" / "group";
    ASSERT_TRUE(WidgetContainer::writeSnapshot(folder, "{}"));
    const auto read = WidgetContainer::readSnapshot(WidgetContainer::snapshotFile(folder));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, "{}");
    // Exactly the limit is read; one byte more is not.
    ASSERT_TRUE(WidgetContainer::writeSnapshot(folder, std::string(WidgetContainer::maxSnapshotBytes, ' ')));
    EXPECT_TRUE(WidgetContainer::readSnapshot(WidgetContainer::snapshotFile(folder)).ok);
    // Writing has no limit of its own here: the larger snapshot is stored, and only the reader
    // refuses it.
    ASSERT_TRUE(WidgetContainer::writeSnapshot(folder, std::string(WidgetContainer::maxSnapshotBytes + 1, ' ')));
    EXPECT_FALSE(WidgetContainer::readSnapshot(WidgetContainer::snapshotFile(folder)).ok);

    WidgetContainer::removeSnapshot(folder);
    EXPECT_FALSE(std::filesystem::exists(WidgetContainer::snapshotFile(folder)));
    WidgetContainer::removeSnapshot(folder); // silent without a file
    WidgetContainer::removeSnapshot(dir / "missing");
    // The parent is a plain file, so the folder cannot be made and the write reports failure.
    EXPECT_FALSE(WidgetContainer::writeSnapshot(dir.write("file", "") / "group", "{}"));
}

} // namespace
} // namespace platform
