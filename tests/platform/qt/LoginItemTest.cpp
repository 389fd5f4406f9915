/*
 * Exercises the login item stored as a desktop entry in an autostart folder, together with the
 * parser and Exec quoting it rests on. The fixture points the service at a scratch folder through
 * two callbacks, so a test changes the folder's contents or programPath and then asks the service
 * again without rebuilding it. Tests either let the service write the entry and parse it back, or
 * plant a file by hand and check the status it yields. The DesktopEntryTest cases need no fixture
 * and pin the strict and lenient readings, Exec splitting and locale matching.
 */
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/appkit/RecordingUrlOpener.h"
#include "platform/foundation/Log.h"
#include "platform/login/AutostartEntry.h"
#include "platform/login/DesktopEntry.h"
#include "services/AutostartLoginBackend.h"
#include "services/LaunchAtLogin.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempFolder.h"

namespace {

using nulva::test::TempFolder;

using platform::DesktopEntry;
using platform::LoginItemError;
using platform::AutostartEntry;
using platform::LoginItemStatus;

// desktop-file-validate's verdict: its exit status and everything it printed.
std::pair<int, std::string> validate(const std::filesystem::path& file)
{
    // The single quotes keep the shell from expanding the path, so it may hold anything but a
    // single quote itself. 2>&1 folds the error stream into the pipe, since popen reads standard
    // output only.
    const std::string command = "desktop-file-validate '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // pclose gives the wait status, which is 0 only when the command exited with 0; a pipe that
    // never opened yields -1, so neither failure can pass for a valid entry.
    const int status = pipe ? ::pclose(pipe) : -1;
    return {status, output};
}

// Each test gets its own scratch folder, an executable in it and a service bound to both. Member
// order matters: scratch comes first because autostart's initialiser reads its path, and service
// comes last so that it is destroyed before the members its callbacks read.
class LoginItemTest : public ::testing::Test {
protected:
    LoginItemTest()
    {
        // The folder name packs in a space, double quotes, a dollar sign and a percent sign, all
        // of which need care in an Exec line, so every test that registers also runs through the
        // quoting.
        executable = scratch.write("my apps/Nulva \"beta\" $HOME 100%/nulva", "#!/bin/sh\nexit 0\n");
        // Without the execute bit the entry would name a file that cannot be run, and the status
        // would be notFound instead of enabled.
        std::filesystem::permissions(executable, std::filesystem::perms::owner_all);
        AutostartEntry::Options options;
        // Both callbacks capture the fixture and read its members when called. That is why
        // programPath can be set after they are made and changed in the middle of a test.
        options.autostartDir = [this] { return autostart; };
        options.executablePath = [this] { return programPath; };
        service = std::make_unique<AutostartEntry>(options);
        programPath = executable;
    }

    std::filesystem::path entry() const { return autostart / "studio.quorvale.Nulva.desktop"; }
    // Plants text as the entry and returns the status read from it. The relative path has to name
    // the same file as entry(), or the service would look at a different one.
    LoginItemStatus statusOf(const std::string& text)
    {
        scratch.write("config/autostart/studio.quorvale.Nulva.desktop", text);
        return service->status();
    }

    TempFolder scratch;
    std::filesystem::path autostart = scratch.path() / "config" / "autostart";
    std::filesystem::path executable;
    std::optional<std::filesystem::path> programPath;
    std::unique_ptr<AutostartEntry> service;
};

TEST_F(LoginItemTest, registeringWritesAValidEntryWhoseExecRoundTripsAnAwkwardPath)
{
    EXPECT_EQ(service->status(), LoginItemStatus::notRegistered);
    service->registerApp();
    EXPECT_EQ(service->status(), LoginItemStatus::enabled);

    const auto [status, output] = validate(entry());
    // Both checks are needed: the exit status gives the verdict, and the search catches an error
    // that was printed although the status was 0. The output is attached to the failure message.
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("error"), std::string::npos) << output;

    const auto parsed = DesktopEntry::parse(nulva::test::readFile(entry()));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->value("Type"), "Application");
    EXPECT_EQ(parsed->value("Name"), "Nulva");
    EXPECT_EQ(parsed->value("X-GNOME-Autostart-enabled"), "true");
    // Splitting must give back the path as one argument, unescaped, followed by the flag. The
    // ASSERT lines before each dereference end the test if the optional is empty.
    const auto exec = DesktopEntry::splitExec(*parsed->value("Exec"));
    ASSERT_TRUE(exec);
    EXPECT_EQ(*exec, (std::vector<std::string>{executable.string(), "--launched-at-login"}));
}

TEST_F(LoginItemTest, statusesOfHandWrittenDamagedAndForeignFiles)
{
    // A sound entry that the rows extend by one line at a time, so a changed status comes from
    // that line alone. Exec names a bare sh, which has to be found through PATH.
    const std::string valid = "[Desktop Entry]\nType=Application\nName=Nulva\nExec=sh --launched-at-login\n";
    // Written without the execute bit, so the file exists but cannot be started.
    const std::string plainFile = scratch.write("not-a-program", "text\n").string();
    struct Case {
        std::string name;
        std::string text;
        LoginItemStatus expected;
    };
    // The rows separate three outcomes short of enabled: a readable entry that is turned off is
    // notRegistered, a readable one with nothing to start is notFound, and text the strict parser
    // refuses is unreadable. The binary row passes its length of 10 because the text holds zero
    // bytes, and splits the literal after \x7f because the E that follows would be read as another
    // hex digit.
    const Case cases[] = {
        {"program on PATH", valid, LoginItemStatus::enabled},
        {"comments and spacing", "# mine\n\n[Desktop Entry]\nType = Application\nExec = sh\n", LoginItemStatus::enabled},
        {"hidden", valid + "Hidden=true\n", LoginItemStatus::notRegistered},
        {"switched off", valid + "X-GNOME-Autostart-enabled=false\n", LoginItemStatus::notRegistered},
        {"missing program", "[Desktop Entry]\nType=Application\nExec=/nonexistent/nulva\n", LoginItemStatus::notFound},
        {"no Exec", "[Desktop Entry]\nType=Application\nName=Nulva\n", LoginItemStatus::notFound},
        {"not executable", "[Desktop Entry]\nType=Application\nExec=" + plainFile + "\n", LoginItemStatus::notFound},
        {"half written", "[Desktop Entry]\nType=Applic", LoginItemStatus::unreadable},
        {"cut in the header", "[Desktop Ent", LoginItemStatus::unreadable},
        {"another group first", "[Other]\nA=b\n[Desktop Entry]\nType=Application\nExec=sh\n", LoginItemStatus::unreadable},
        {"a link", "[Desktop Entry]\nType=Link\nURL=https://x\n", LoginItemStatus::unreadable},
        {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), LoginItemStatus::unreadable},
        {"not UTF-8", "[Desktop Entry]\nType=Application\nName=\xff\xfe\nExec=sh\n", LoginItemStatus::unreadable},
        {"unbalanced quote", "[Desktop Entry]\nType=Application\nExec=\"sh\n", LoginItemStatus::unreadable},
        {"repeated key", valid + "Exec=sh\n", LoginItemStatus::unreadable},
        {"huge", valid + "X-Padding=" + std::string(70000, 'a') + "\n", LoginItemStatus::unreadable},
        {"empty", "", LoginItemStatus::unreadable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusOf(c.text), c.expected) << c.name;

    // The last row left a regular file here, and it has to go before a folder can take its name.
    // The folder must read as unreadable, which the library's backend reports as unknown and not
    // as notRegistered.
    std::filesystem::remove(entry());
    std::filesystem::create_directories(entry());
    EXPECT_EQ(service->status(), LoginItemStatus::unreadable) << "a folder in its place";
    EXPECT_EQ(ravozozerir::AutostartLoginBackend(*service).status(), ravozozerir::LaunchAtLoginStatus::unknown);
}

// A FIFO in place of the entry held the settings pane; each hostile file answers at once.
TEST_F(LoginItemTest, hostileFilesInPlaceOfTheEntryAnswerAtOnce)
{
    // The service has written nothing yet, so the folder that is to hold the hostile files has to
    // be made here.
    std::filesystem::create_directories(autostart);
    for (const auto& hostile : nulva::test::hostileFiles()) {
        SCOPED_TRACE(nulva::test::describe(hostile));
        // remove_all and not remove, because the previous round may have left a folder with
        // contents.
        std::filesystem::remove_all(entry());
        hostile.make(entry(), 256 * 1024);
        // A file whose read counts as notFound is the same as no entry, hence notRegistered. Every
        // other kind is something that stands there but can't be used, hence unreadable.
        const bool missing = hostile.read == nulva::test::HostileFile::Read::notFound;
        EXPECT_EQ(service->status(), missing ? LoginItemStatus::notRegistered : LoginItemStatus::unreadable);
    }
    // Registering replaces whatever stands there.
    std::filesystem::remove_all(entry());
    ::mkfifo(entry().c_str(), 0600);
    // Opening a FIFO to write waits for a reader, so writing into it in place would hang; the
    // enabled status shows that a readable entry has taken its place.
    service->registerApp();
    EXPECT_EQ(service->status(), LoginItemStatus::enabled);
}

TEST_F(LoginItemTest, withoutAUsableProgramPathRegisteringIsNotFound)
{
    // Four unusable answers from the executable callback: none, a relative path, an absolute path
    // to nothing, and one with a line break, which a format of one key per line cannot hold as it
    // is. Each must throw the same error, and ADD_FAILURE lets the loop go on if one registers
    // after all.
    for (const std::optional<std::filesystem::path>& path :
         {std::optional<std::filesystem::path>(), std::optional<std::filesystem::path>("relative/nulva"),
          std::optional<std::filesystem::path>("/nonexistent/nulva"),
          std::optional<std::filesystem::path>(scratch.path() / "line\nbreak")}) {
        programPath = path;
        try {
            service->registerApp();
            ADD_FAILURE() << "registered " << (path ? path->string() : "nothing");
        } catch (const LoginItemError& error) {
            EXPECT_STREQ(error.domain().c_str(), LoginItemError::serviceDomain);
            EXPECT_EQ(error.code(), LoginItemError::codeNotFound);
        }
    }
    // Checked after all four attempts: a refused registration must not leave an entry behind.
    EXPECT_FALSE(std::filesystem::exists(entry()));
}

// A switched-on entry that starts another program (a build tree's, before an install; one since
// removed) is written anew for the running one, keeping its other arguments; one that starts this
// program (by a link too), one switched off and one that is not an entry are left as they are.
TEST_F(LoginItemTest, aSwitchedOnEntryFollowsTheRunningProgram)
{
    // A second runnable program, so that the first row differs from the running one in its path
    // alone and not in being broken.
    const std::filesystem::path other = scratch.write("build/app/nulva", "#!/bin/sh\n");
    std::filesystem::permissions(other, std::filesystem::perms::owner_all);
    const std::filesystem::path link = scratch.path() / "bin-link";
    std::filesystem::create_symlink(executable, link);
    const std::string self = DesktopEntry::quoteExecArgument(executable.string());
    const std::string head = "[Desktop Entry]\nType=Application\nName=Nulva\n";
    const struct {
        const char* what;
        std::string text;
        // The Exec value expected after the call, or nullopt when the file must stay as it was.
        // For the removed program only the first word changes: /nonexistent/nulva becomes the
        // quoted running path, while --launched-at-login and --motion=udp:5000 keep their order.
        std::optional<std::string> followedExec;
    } rows[] = {
        {"another program", head + "Exec=" + other.string() + " --launched-at-login\n",
         self + " --launched-at-login"},
        {"a removed program, with the user's own argument",
         head + "Exec=/nonexistent/nulva --launched-at-login --motion=udp:5000\nX-GNOME-Autostart-enabled=true\n",
         self + " --launched-at-login --motion=udp:5000"},
        {"this program", head + "Exec=" + self + " --launched-at-login\n", std::nullopt},
        {"this program through a link", head + "Exec=" + link.string() + " --launched-at-login\n", std::nullopt},
        {"hidden", head + "Exec=" + other.string() + "\nHidden=true\n", std::nullopt},
        {"switched off", head + "Exec=" + other.string() + "\nX-GNOME-Autostart-enabled=false\n", std::nullopt},
        {"no Exec", head, std::nullopt},
        {"not an entry", "Exec=" + other.string() + "\n", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        scratch.write("config/autostart/studio.quorvale.Nulva.desktop", row.text);
        // A new sink for each row, so the counts below cover this row's call alone.
        platform::CapturingLogSink logs;
        EXPECT_EQ(service->followRunningProgram(), row.followedExec.has_value());
        const std::string now = nulva::test::readFile(entry());
        // An entry left alone must match byte for byte and log nothing, which also rules out
        // rewriting it with equal content.
        if (!row.followedExec) {
            EXPECT_EQ(now, row.text);
            EXPECT_TRUE(logs.messages("login").empty());
            continue;
        }
        const auto parsed = DesktopEntry::parse(now);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->value("Exec"), row.followedExec);
        EXPECT_EQ(service->status(), LoginItemStatus::enabled);
        EXPECT_EQ(logs.messages("login").size(), 1u);
        // The entry now names the running program, so a repeated call must find nothing to do.
        // Without this a rewrite could happen at each start.
        EXPECT_FALSE(service->followRunningProgram()) << "a second start writes again";
    }
    // Following updates an entry but must not create one; a missing file is the user's choice to
    // stay off.
    std::filesystem::remove(entry());
    EXPECT_FALSE(service->followRunningProgram());
    EXPECT_FALSE(std::filesystem::exists(entry())) << "an entry the user removed came back";
}

TEST_F(LoginItemTest, throughTheLibraryErrorsBecomeItsOwn)
{
    // The backend is set through a static call and outlives this test unless replaced, so the
    // previous one is kept and put back in the last line, while the fixture's service still
    // exists.
    auto previous = ravozozerir::LaunchAtLogin::setBackend(std::make_shared<ravozozerir::AutostartLoginBackend>(*service));

    programPath.reset();
    try {
        ravozozerir::LaunchAtLogin::enable();
        ADD_FAILURE();
    } catch (const ravozozerir::LaunchAtLoginError& error) {
        EXPECT_EQ(error, ravozozerir::LaunchAtLoginError::notFound());
    }

    programPath = executable;
    // Puts a plain file under the folder's name, so that the program is usable but the entry can't
    // be written. This gives the kind failed, as distinct from the notFound above. It relies on
    // the first enable having made no folder there.
    scratch.write("config/autostart", "a file where the folder should be");
    try {
        ravozozerir::LaunchAtLogin::enable();
        ADD_FAILURE();
    } catch (const ravozozerir::LaunchAtLoginError& error) {
        EXPECT_EQ(error.kind(), ravozozerir::LaunchAtLoginError::Kind::failed);
        EXPECT_FALSE(error.localizedDescription().empty());
    }
    // With the obstacle gone, the same backend must recover: enable makes the folder and the
    // entry.
    std::filesystem::remove(scratch.path() / "config/autostart");

    ravozozerir::LaunchAtLogin::enable();
    EXPECT_TRUE(ravozozerir::LaunchAtLogin::isRegistered());
    ravozozerir::LaunchAtLogin::disable();
    EXPECT_EQ(ravozozerir::LaunchAtLogin::status(), ravozozerir::LaunchAtLoginStatus::notRegistered);
    EXPECT_NO_THROW(ravozozerir::LaunchAtLogin::disable()) << "removing an absent entry succeeds";
    ravozozerir::LaunchAtLogin::setBackend(previous);
}

TEST_F(LoginItemTest, settingsOpenTheAutostartFolder)
{
    platform::RecordingUrlOpener opener;
    auto* previous = platform::UrlOpener::setShared(&opener);
    service->openSystemSettings();
    // Put back before the first ASSERT, which would otherwise return from the test with the shared
    // pointer still aimed at a local object.
    platform::UrlOpener::setShared(previous);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], "file://" + autostart.string());
    // Nothing in this test or the fixture creates the folder, so its presence shows that opening
    // the settings did, and the file manager is not sent to a missing place.
    EXPECT_TRUE(std::filesystem::is_directory(autostart));
}

TEST(DesktopEntryTest, execQuotingRoundTripsEveryReservedCharacter)
{
    for (const std::string argument : {"/usr/bin/nulva", "/a b/c", "/x/\"q\"", "/x/$HOME", "/x/`id`", "/x/back\\slash",
                                       "/x/50%", "/x/tab\there", "/x/'single'", "/x/a;b&c|d>e<f~g*h?i#j(k)"}) {
        // The flag after the quoted argument shows that the quoting ends where it should: a
        // missing closing quote or a stray escape would swallow or alter the second word.
        const std::string exec = DesktopEntry::quoteExecArgument(argument) + " --launched-at-login";
        const auto split = DesktopEntry::splitExec(exec);
        ASSERT_TRUE(split) << exec;
        EXPECT_EQ(*split, (std::vector<std::string>{argument, "--launched-at-login"})) << exec;
    }
}

TEST(DesktopEntryTest, execSplittingDropsFieldCodesAndRefusesBadQuoting)
{
    // A field code standing alone vanishes without leaving an empty argument, so three words
    // become two, while %% stands for one percent sign.
    EXPECT_EQ(*DesktopEntry::splitExec("nulva %u --x"), (std::vector<std::string>{"nulva", "--x"}));
    EXPECT_EQ(*DesktopEntry::splitExec("nulva 100%%"), (std::vector<std::string>{"nulva", "100%"}));
    // Quotes group the words and are dropped, and the run of two spaces separates without
    // producing an empty argument.
    EXPECT_EQ(*DesktopEntry::splitExec("\"/a b/c\"  -v"), (std::vector<std::string>{"/a b/c", "-v"}));
    EXPECT_FALSE(DesktopEntry::splitExec("\"unterminated"));
    EXPECT_FALSE(DesktopEntry::splitExec("\"bad \\q escape\""));
    EXPECT_FALSE(DesktopEntry::splitExec("trailing\\"));
    // An empty line is a success with no arguments, unlike the refusals above, so callers have to
    // check for an empty list as well as for nullopt.
    EXPECT_TRUE(DesktopEntry::splitExec("")->empty());
}

TEST(DesktopEntryTest, installedEntriesAreReadLenientlyWithinTheirLimit)
{
    // The Comment value ends in a backslash right before the line break. It must stay part of the
    // value and not join the Icon line to it.
    const std::string installed = "[Desktop Action new]\nName=New window\n"
                                  "[Desktop Entry]\nType=Application\nName=Files\nName=Files 2\n"
                                  "Comment=a \\q b\\\nIcon=org.gnome.Nautilus\n";
    EXPECT_FALSE(DesktopEntry::parse(installed)) << "strict: another group first, a repeated key";
    const auto lenient = DesktopEntry::parseLenient(installed);
    ASSERT_TRUE(lenient);
    EXPECT_EQ(lenient->stringValue("Name"), "Files 2") << "the last value wins";
    EXPECT_EQ(lenient->stringValue("Comment"), "a \\q b\\") << "unknown escapes kept as written";
    EXPECT_EQ(lenient->groups().size(), 2u);

    // A repeated group adds to the first.
    const auto twice = DesktopEntry::parseLenient("[Desktop Entry]\nName=A\n[Desktop Entry]\nIcon=b\nName=C\n");
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->value("Name"), "C");
    EXPECT_EQ(twice->value("Icon"), "b");

    // What neither reading takes.
    for (const std::string& bad : {std::string("[Desktop Entry]\nName=\xff\n"), std::string("[Desktop Entry]\nName\n"),
                                  std::string("[Other]\nName=x\n"), std::string("Name=x\n[Desktop Entry]\n"),
                                  std::string("[Desktop Entry]\nName=a\0b\n", 23)})
        EXPECT_FALSE(DesktopEntry::parseLenient(bad)) << bad;

    // The padding sits in a # line, so size is the only reason to refuse it: 29 bytes of text,
    // maxBytes of x and a line break come to maxBytes + 30.
    std::string large = "[Desktop Entry]\nName=Large\n# ";
    large.append(DesktopEntry::maxBytes, 'x');
    large += "\n";
    EXPECT_FALSE(DesktopEntry::parse(large));
    EXPECT_TRUE(DesktopEntry::parseLenient(large)) << "installed entries may be larger";
    large.append(DesktopEntry::maxLenientBytes, 'x');
    EXPECT_FALSE(DesktopEntry::parseLenient(large));
}

TEST(DesktopEntryTest, localisedValuesFollowTheMatchOrder)
{
    // The tries run from lang_COUNTRY@MODIFIER through lang_COUNTRY and lang@MODIFIER to lang,
    // then the plain key. For sr_YU@latin there is no full match, so sr_YU wins over sr@latin;
    // sr_ME@latin has no country match and gets sr@latin. The encoding in sr_YU.UTF-8@Latn is left
    // out of the comparison.
    const auto entry = DesktopEntry::parse("[Desktop Entry]\nName=Plain\nName[sr]=Lang\nName[sr@latin]=LangMod\n"
                                           "Name[sr_YU]=LangCountry\nName[sr_YU@Latn]=All\nName[de]=Da\\ss\n");
    ASSERT_TRUE(entry);
    const struct {
        const char* locale;
        const char* name;
    } cases[] = {
        {"sr_YU.UTF-8@Latn", "All"}, {"sr_YU@latin", "LangCountry"}, {"sr_YU", "LangCountry"},
        {"sr_ME@latin", "LangMod"}, {"sr_ME", "Lang"},        {"sr", "Lang"},
        {"fr_FR", "Plain"},           {"", "Plain"},          {"de", "Da\\ss"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entry->localizedValue("Name", c.locale), c.name) << c.locale;
    // localizedValue gives the text as written, here with the escape \s in it; the string form
    // also decodes that escape to a space.
    EXPECT_EQ(entry->localizedStringValue("Name", "de"), "Da s");
    EXPECT_EQ(entry->localizedValue("Icon", "de"), std::nullopt);
}

} // namespace
