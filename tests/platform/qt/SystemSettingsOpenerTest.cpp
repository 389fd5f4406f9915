/*
 * Checks which command DesktopSettingsOpener picks for the notifications page on a given desktop,
 * and that opening the page runs it. The fixture fills a scratch bin folder with shell scripts
 * named after settings programs, which append their own path and arguments to one log. The first
 * test hands the desktop and search path straight to commandFor; the others set PATH and
 * XDG_CURRENT_DESKTOP and go through canOpen and open.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/appkit/SystemSettingsOpener.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/qt/SpinUntil.h"

namespace {

using platform::DesktopSettingsOpener;
using platform::SystemSettingsPage;

// A folder of programs that write their arguments to a log, standing in for the desktops'
// settings programs.
class SettingsPrograms : public ::testing::Test {
protected:
    std::filesystem::path program(const std::string& name)
    {
        // $0 is the path the script was started by, so a log line shows which program ran as well
        // as its arguments.
        const auto file = scratch.write("bin/" + name, "#!/bin/sh\necho \"$0 $*\" >> \"" + log().string() + "\"\n");
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return file;
    }
    std::string bin() const { return (scratch.path() / "bin").string(); }
    std::filesystem::path log() const { return scratch.path() / "calls.log"; }
    std::string logText() const { return nulva::test::readFile(log()); }

    nulva::test::TempFolder scratch;
};

TEST_F(SettingsPrograms, EachDesktopFindsItsOwnProgramOnThePath)
{
    const auto gnome = program("gnome-control-center");
    const auto kde = program("systemsettings5");
    program("xfce4-notifyd-config");
    const std::string path = "relative/bin:" + bin();
    // The desktop text is a colon-separated list, and a match in a later entry counts:
    // "ubuntu:GNOME" gives the same command as "GNOME".
    const struct {
        const char* desktops;
        std::vector<std::string> command;
    } cases[] = {
        {"GNOME", {gnome.string(), "notifications"}},
        {"ubuntu:GNOME", {gnome.string(), "notifications"}},
        {"Budgie:GNOME", {gnome.string(), "notifications"}},
        {"KDE", {kde.string(), "kcm_notifications"}},
        {"XFCE", {(scratch.path() / "bin/xfce4-notifyd-config").string()}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopSettingsOpener::commandFor(SystemSettingsPage::notifications, c.desktops, path), c.command)
            << c.desktops;
    // Programs for three desktops are on the path, yet an unlisted desktop must not borrow one of
    // them. "" and ":::" name no desktop at all.
    for (const char* none : {"", "MATE", "X-Cinnamon", "sway", ":::"})
        EXPECT_EQ(DesktopSettingsOpener::commandFor(SystemSettingsPage::notifications, none, path), std::nullopt)
            << none;
    // GNOME is recognised here, but its program lies only in bin(), which this path leaves out.
    EXPECT_EQ(DesktopSettingsOpener::commandFor(SystemSettingsPage::notifications, "GNOME", "/nowhere:relative/bin"),
              std::nullopt);
}

TEST_F(SettingsPrograms, OpensThePageWithItsArguments)
{
    const auto gnome = program("gnome-control-center");
    // The scratch folder can be the whole PATH because the script names /bin/sh in full and
    // otherwise uses only echo, a shell builtin.
    nulva::test::ScopedEnv path("PATH", bin());
    nulva::test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", std::string("GNOME"));
    DesktopSettingsOpener opener;
    ASSERT_TRUE(opener.canOpen(SystemSettingsPage::notifications));
    EXPECT_TRUE(opener.open(SystemSettingsPage::notifications));
    EXPECT_TRUE(nulva::test::spinUntil([&] { return !logText().empty(); }));
    EXPECT_EQ(logText(), gnome.string() + " notifications\n");
}

TEST_F(SettingsPrograms, WithoutTheProgramThereIsNothingToOpen)
{
    // A settings program of another desktop is present, so the refusal comes from the lookup for
    // GNOME and not from an empty folder.
    program("systemsettings");
    nulva::test::ScopedEnv path("PATH", bin());
    nulva::test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", std::string("GNOME"));
    DesktopSettingsOpener opener;
    EXPECT_FALSE(opener.canOpen(SystemSettingsPage::notifications));
    EXPECT_FALSE(opener.open(SystemSettingsPage::notifications));
    nulva::test::ScopedEnv noDesktop("XDG_CURRENT_DESKTOP", std::nullopt);
    EXPECT_FALSE(opener.canOpen(SystemSettingsPage::notifications));
}

} // namespace
