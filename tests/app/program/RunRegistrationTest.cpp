#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRig.h"
#include "tests/support/TempFolder.h"
#include "tests/support/qt/SpinUntil.h"

// run.sh's registration (scripts/register-desktop.sh) in scratch folders on Xvfb with a session
// bus (run_env.sh desktop), with a stand-in for the program that notes how it was started.

namespace nulva::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* entryName = "studio.quorvale.Nulva.desktop";

class RunRegistrationTest : public testing::Test {
protected:
    RunRegistrationTest()
    {
        // As a user's session has it: no XDG_DATA_HOME, the data folder under HOME; the system's
        // folders are scratch ones, so that a Nulva installed on this machine does not count.
        rig.unsetEnvironment("XDG_DATA_HOME");
        rig.setEnvironment(QStringLiteral("XDG_DATA_DIRS"), QString::fromStdString(systemData.path().string()));
        // A link nothing handles fails rather than going to a web browser.
        rig.setEnvironment(QStringLiteral("BROWSER"), QStringLiteral("false"));
        bin.write("app/nulva", "#!/bin/sh\nprintf '%s\\n' \"$XDG_CONFIG_HOME\" \"$XDG_DATA_HOME\" \"$@\" >\"" +
                                   (calls / "call.new").string() + "\"\nmv \"" + (calls / "call.new").string() +
                                   "\" \"" + (calls / "call").string() + "\"\n");
        std::filesystem::permissions(program(), std::filesystem::perms::owner_all);
        // The resource folder beside the program, as the build makes it.
        std::filesystem::create_directories(bin / "share");
        std::filesystem::create_directory_symlink(NULVA_RESOURCE_DIR, bin / "share" / "nulva");
    }

    std::filesystem::path program() const { return bin / "app" / "nulva"; }
    std::filesystem::path demo() const { return bin / "demo"; }
    std::filesystem::path userData() const
    {
        return rig.environment().value(QStringLiteral("HOME")).toStdString() + "/.local/share";
    }
    std::filesystem::path userEntry() const { return userData() / "applications" / entryName; }

    // The run command's registration: the demo's (with its folder) or the user's own.
    ProgramRig::Result registerFor(bool forDemo)
    {
        QStringList arguments{QStringLiteral(NULVA_SOURCE_DIR "/scripts/register-desktop.sh"),
                              QString::fromStdString(program().string())};
        if (forDemo)
            arguments << QString::fromStdString(demo().string());
        return rig.runTool(QStringLiteral("bash"), arguments);
    }

    // What the stand-in was started with: its XDG_CONFIG_HOME, XDG_DATA_HOME, arguments.
    std::vector<std::string> noted()
    {
        spinUntil([&] { return std::filesystem::exists(calls / "call"); }, 20s);
        std::vector<std::string> lines;
        std::ifstream file(calls / "call");
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

    // xdg-open nulva://open; nullopt when no handler took it.
    std::optional<std::vector<std::string>> open()
    {
        std::filesystem::remove(calls / "call");
        const auto opened = rig.runTool(QStringLiteral("xdg-open"), {QStringLiteral("nulva://open")});
        if (opened.status != 0)
            return std::nullopt;
        return noted();
    }

    // Runs the Exec line of the entry's action as the desktop would (its %-codes are none).
    std::vector<std::string> runAction(const std::filesystem::path& entry, const std::string& action)
    {
        std::ifstream file(entry);
        std::string exec;
        bool inAction = false;
        for (std::string line; std::getline(file, line);) {
            if (line.starts_with('['))
                inAction = line == "[Desktop Action " + action + "]";
            else if (inAction && line.starts_with("Exec="))
                exec = line.substr(5);
        }
        EXPECT_FALSE(exec.empty()) << "no action " << action;
        std::filesystem::remove(calls / "call");
        const auto ran = rig.runTool(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromStdString(exec)});
        EXPECT_EQ(ran.status, 0) << ran.err;
        return noted();
    }

    ProgramRig rig;
    TempFolder bin;
    TempFolder calls;
    TempFolder systemData;
};

// The demo's entry lives in the demo's data folder only: the handler and the actions found
// there start the demo Nulva on the demo's folders; the user's own folder gets nothing.
TEST_F(RunRegistrationTest, TheDemosEntryStartsTheDemoFromTheDemosDataFolderOnly)
{
    const auto registered = registerFor(true);
    ASSERT_EQ(registered.status, 0) << registered.err;
    const std::string config = (demo() / "config").string();
    const std::string data = (demo() / "data").string();
    EXPECT_FALSE(std::filesystem::exists(userEntry()));
    EXPECT_EQ(open(), std::nullopt) << "the user's folders reach the demo";

    rig.setEnvironment(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data));
    EXPECT_EQ(open(), (std::vector<std::string>{config, data, "--motion=demo", "nulva://open"}));
    const std::filesystem::path entry = demo() / "data" / "applications" / entryName;
    EXPECT_EQ(runAction(entry, "pause"),
              (std::vector<std::string>{config, data, "--motion=demo", "intent", "pause", "--length", "oneHour"}));
    EXPECT_EQ(runAction(entry, "today"),
              (std::vector<std::string>{config, data, "--motion=demo", "intent", "today", "--notify"}));
}

// A tracker's run registers the user's own Nulva: the user's folders, no motion source named
// (so the default port), and it takes the place of an earlier run command's demo entry.
TEST_F(RunRegistrationTest, TheUsersEntryStartsTheUsersNulvaOnTheirFolders)
{
    std::filesystem::create_directories(userEntry().parent_path());
    std::ofstream(userEntry()) << "[Desktop Entry]\nType=Application\nName=Nulva\n"
                                  "Exec=env XDG_CONFIG_HOME=/old/demo/config XDG_DATA_HOME=/old/demo/data "
                                  "/old/nulva --motion=demo %u\n";
    const auto registered = registerFor(false);
    ASSERT_EQ(registered.status, 0) << registered.err;
    const std::string config = rig.environment().value(QStringLiteral("XDG_CONFIG_HOME")).toStdString();
    EXPECT_EQ(open(), (std::vector<std::string>{config, "", "nulva://open"}));
    EXPECT_EQ(runAction(userEntry(), "calibrate"), (std::vector<std::string>{config, "", "intent", "calibrate"}));

    // A later demo run leaves it alone.
    ASSERT_EQ(registerFor(true).status, 0);
    EXPECT_EQ(open(), (std::vector<std::string>{config, "", "nulva://open"}));
}

// An installed Nulva owns the entry's id: in the user's data folder (an install into ~/.local)
// or in a system one, a later run command does not overwrite or hide it.
TEST_F(RunRegistrationTest, AnInstalledEntryIsNeitherOverwrittenNorHidden)
{
    const std::string installed = "[Desktop Entry]\nType=Application\nName=Nulva\nExec=nulva %u\n";
    for (const bool inUserFolder : {true, false}) {
        SCOPED_TRACE(inUserFolder ? "in the user's data folder" : "in a system data folder");
        // An entry of an earlier tracker run stands in the user's folder.
        std::filesystem::remove_all(userData() / "applications");
        ASSERT_EQ(registerFor(false).status, 0);
        ASSERT_TRUE(std::filesystem::exists(userEntry()));
        const std::filesystem::path entry =
            (inUserFolder ? userData() : systemData.path()) / "applications" / entryName;
        std::filesystem::create_directories(entry.parent_path());
        std::ofstream(entry) << installed;

        const auto registered = registerFor(false);
        ASSERT_EQ(registered.status, 0) << registered.err;
        EXPECT_EQ(readFile(entry), installed);
        EXPECT_EQ(std::filesystem::exists(userEntry()), inUserFolder) << "the run command's entry hides it";
        std::filesystem::remove(entry);
    }
}

// The entry names the icon, which lies beside it in the hicolor theme, in either data folder.
TEST_F(RunRegistrationTest, TheEntryIsValidAndItsIconIsInstalledBesideIt)
{
    ASSERT_EQ(registerFor(true).status, 0);
    ASSERT_EQ(registerFor(false).status, 0);
    for (const std::filesystem::path& data : {userData(), demo() / "data"}) {
        SCOPED_TRACE(data.string());
        const std::filesystem::path entry = data / "applications" / entryName;
        const auto valid = rig.runTool(QStringLiteral("desktop-file-validate"), {QString::fromStdString(entry.string())});
        EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
        EXPECT_NE(readFile(entry).find("\nIcon=studio.quorvale.Nulva\n"), std::string::npos);
        const std::filesystem::path hicolor = data / "icons" / "hicolor";
        EXPECT_TRUE(std::filesystem::is_regular_file(hicolor / "scalable" / "apps" / "studio.quorvale.Nulva.svg"));
        for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"})
            EXPECT_TRUE(std::filesystem::is_regular_file(hicolor / size / "apps" / "studio.quorvale.Nulva.png")) << size;
    }
}

} // namespace
} // namespace nulva::test
