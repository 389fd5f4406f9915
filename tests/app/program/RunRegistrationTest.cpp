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

class RunRegistrationTest : public testing::Test {
protected:
    RunRegistrationTest()
    {
        // As a user's session has it: no XDG_DATA_HOME, the data folder under HOME.
        rig.unsetEnvironment("XDG_DATA_HOME");
        const std::filesystem::path program = bin / "app" / "nulva";
        bin.write("app/nulva", "#!/bin/sh\nprintf '%s\\n' \"$XDG_CONFIG_HOME\" \"$XDG_DATA_HOME\" \"$@\" >\"" +
                                   (calls / "call.new").string() + "\"\nmv \"" + (calls / "call.new").string() +
                                   "\" \"" + (calls / "call").string() + "\"\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        // The resource folder beside the program, as the build makes it.
        std::filesystem::create_directories(bin / "share");
        std::filesystem::create_directory_symlink(NULVA_RESOURCE_DIR, bin / "share" / "nulva");
        registered = rig.runTool(QStringLiteral("bash"), {QStringLiteral(NULVA_SOURCE_DIR "/scripts/register-desktop.sh"),
                                                          QString::fromStdString(program.string()),
                                                          QString::fromStdString(demo().string())});
    }

    std::filesystem::path demo() const { return bin / "demo"; }
    std::filesystem::path userData() const
    {
        return rig.environment().value(QStringLiteral("HOME")).toStdString() + "/.local/share";
    }

    // What the stand-in was started with by xdg-open: its XDG_CONFIG_HOME, XDG_DATA_HOME, arguments.
    std::vector<std::string> open()
    {
        std::filesystem::remove(calls / "call");
        const auto opened = rig.runTool(QStringLiteral("xdg-open"), {QStringLiteral("nulva://open")});
        EXPECT_EQ(opened.status, 0) << opened.err;
        spinUntil([&] { return std::filesystem::exists(calls / "call"); }, 20s);
        std::vector<std::string> lines;
        std::ifstream file(calls / "call");
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

    ProgramRig rig;
    TempFolder bin;
    TempFolder calls;
    ProgramRig::Result registered;
};

// The handler reaches the run command's Nulva, with the demo's folders and motion source, from
// the user's own data folder and from the demo's (the widget as the README starts it).
TEST_F(RunRegistrationTest, TheSchemeStartsTheDemoNulvaFromTheUsersAndTheDemosDataFolder)
{
    ASSERT_EQ(registered.status, 0) << registered.err;
    const std::vector<std::string> expected = {(demo() / "config").string(), (demo() / "data").string(),
                                               "--motion=demo", "nulva://open"};
    EXPECT_EQ(open(), expected) << "from the user's data folder";

    rig.setEnvironment(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((demo() / "data").string()));
    EXPECT_EQ(open(), expected) << "from the demo's data folder";
}

// The entry names the icon, which lies beside it in the hicolor theme, in both data folders.
TEST_F(RunRegistrationTest, TheEntryIsValidAndItsIconIsInstalledBesideIt)
{
    ASSERT_EQ(registered.status, 0) << registered.err;
    for (const std::filesystem::path& data : {userData(), demo() / "data"}) {
        SCOPED_TRACE(data.string());
        const std::filesystem::path entry = data / "applications" / "studio.quorvale.Nulva.desktop";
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
