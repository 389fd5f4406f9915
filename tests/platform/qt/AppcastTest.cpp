/*
 * Follows an appcast from feed text to what the user sees. The reader is called directly on small
 * XML strings, the updater runs against a local HTTP server or a fake transport on virtual time,
 * and the dialog is checked through its Qt buttons. In the server tests the fixture acts as both
 * delegate and user driver: callbacks fill its result members, and the test spins until one of
 * them changes. Each reply is scripted before the check that reads it.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QMessageBox>
#include <QPushButton>

#include "platform/appkit/RecordingUrlOpener.h"
#include "platform/foundation/Executor.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/update/AppcastReader.h"
#include "platform/update/AppcastUpdater.h"
#include "platform/update/qt/QtUpdateDialog.h"
#include "services/AppConfig.h"
#include "services/AppVersion.h"
#include "services/SparkleFacade.h"
#include "services/UpdateChecker.h"
#include "tests/services/Fakes.h"
#include "tests/services/LocalHttpServer.h"
#include "tests/support/qt/SpinUntil.h"

namespace {

using nulva::test::spinUntil;

using platform::AppcastReader::newestNewerThan;
using platform::UpdateItem;

// Gives the app's version rule a signature that fits both newestNewerThan and the updater's
// normalize option, so the tests compare versions as the program does.
std::string normalize(std::string_view text)
{
    return ravozozerir::AppVersion::normalize(text);
}

// Builds one feed entry. An empty argument leaves its element out, and the enclosure carries no
// version attributes, so versions come from the elements alone. Arguments are not XML-escaped, so
// they must not contain markup characters.
std::string item(const std::string& version, const std::string& shortVersion, const std::string& link = {})
{
    std::string xml = "<item><title>Nulva</title>";
    if (!link.empty())
        xml += "<link>" + link + "</link>";
    if (!version.empty())
        xml += "<sparkle:version>" + version + "</sparkle:version>";
    if (!shortVersion.empty())
        xml += "<sparkle:shortVersionString>" + shortVersion + "</sparkle:shortVersionString>";
    return xml + "<enclosure url=\"https://quorvale.studio/d/nulva.tar.gz\" length=\"1\"/></item>";
}

// Declares the sparkle prefix that item() uses, so entries are namespaced only inside this
// wrapper. With an empty argument the result is a well-formed feed without entries.
std::string feed(const std::string& items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Nulva</title>" +
           items + "</channel></rss>";
}

TEST(AppcastReaderTest, readsVersionsFromElementsOrTheEnclosureUnderAnyPrefix)
{
    // The su prefix is bound to the Sparkle namespace URI, so the reader has to match names by URI
    // and not by the usual prefix.
    const auto items = platform::AppcastReader::parse(
        "<rss xmlns:su=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
        "<item><link> https://quorvale.studio/nulva/1.5 </link><su:version>150</su:version>"
        "<su:shortVersionString>1.5</su:shortVersionString></item>"
        "<item><enclosure url=\"x\" su:version=\"160\" su:shortVersionString=\"1.6.0\"/></item>"
        "<item><title>no version at all</title></item>"
        "<item><su:version>170</su:version></item>"
        "</channel></rss>");
    ASSERT_TRUE(items);
    // Three of the four items remain: the one without a version is dropped. The spaces around the
    // first link are trimmed, a missing link becomes nullopt, and 170 serves as display version
    // too because that item has no short version.
    EXPECT_EQ(*items, (std::vector<UpdateItem>{{"150", "1.5", "https://quorvale.studio/nulva/1.5"},
                                                {"160", "1.6.0", std::nullopt},
                                                {"170", "170", std::nullopt}}));
}

TEST(AppcastReaderTest, refusesWhatIsNotAFeed)
{
    // The last case is a well-formed feed, and trailing spaces are legal XML, so only its size can
    // get it refused: the padding alone is maxBytes long, and the feed in front pushes the total
    // over the limit.
    const std::string cases[] = {
        "",
        "not xml",
        "<rss><channel><item>",
        "<feed><entry/></feed>",
        "<rss/>",
        "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x \"boom\">]><rss><channel><item>&x;</item></channel></rss>",
        feed(item("1", "2.0")) + std::string(platform::AppcastReader::maxBytes, ' '),
    };
    for (const std::string& text : cases)
        EXPECT_FALSE(platform::AppcastReader::parse(text)) << text.substr(0, 80);
    // An empty channel still parses, to a list without items. The updater tests depend on this
    // difference: an empty feed means up to date, a broken one means an error.
    EXPECT_TRUE(platform::AppcastReader::parse(feed("")));
}

TEST(AppcastReaderTest, onlyPlainWebLinksAreKept)
{
    // The scheme is matched without regard to case.
    for (const std::string link : {"https://quorvale.studio/nulva", "HTTP://quorvale.studio"})
        EXPECT_TRUE(platform::AppcastReader::isSafeLink(link)) << link;
    for (const std::string link : {"file:///etc/passwd", "javascript:alert(1)", "-https://x", "--help", "https://",
                                   "https:///path", "https://host/a b", "ftp://host", "smb://host/share", ""})
        EXPECT_FALSE(platform::AppcastReader::isSafeLink(link)) << link;
}

TEST(AppcastReaderTest, theNewestNewerItemWinsByNormalisedNumbers)
{
    // Display versions decide, not the first field: if that were compared, 9 would beat 1.10.0 and
    // the second lookup below would find an item. The twenty-digit version is too large for a
    // 64-bit integer.
    const std::vector<UpdateItem> items = {
        {"9", "1.10", std::nullopt}, {"8", "1.9.9", std::nullopt}, {"7", "99999999999999999999", std::nullopt},
        {"6", "½", std::nullopt},    {"5", "1.2.0", std::nullopt},
    };
    const auto newest = newestNewerThan(items, "1.2.0", normalize);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->displayVersion, "1.10") << "10 > 9 as numbers, not as text";
    EXPECT_FALSE(newestNewerThan(items, "1.10.0", normalize)) << "equal is not newer; hostile versions read as 0";
    EXPECT_FALSE(newestNewerThan({}, "1.0.0", normalize));
}

// The appcast updater against a feed served over HTTP on 127.0.0.1.
class AppcastUpdaterTest : public ::testing::Test, public platform::UpdaterDelegate, public platform::UpdateUserDriver {
protected:
    // Members are constructed before this body runs, so the server can already supply the address
    // that goes into SUFeedURL.
    AppcastUpdaterTest()
    {
        // The feed named by an information dictionary, as the program's configuration reads it.
        const nlohmann::json info = {{"CFBundleIdentifier", "studio.quorvale.Nulva"},
                                     {"CFBundleShortVersionString", "1.2.0"},
                                     {"SUFeedURL", server.baseURL() + "/appcast.xml"}};
        config = std::make_unique<ravozozerir::AppConfig>(info, "nulva", "s", std::nullopt);
    }

    // Copies the feed address and version out of config at the time of the call, so a test that
    // changes config must do it first. The defaults are passed by pointer and stay shared with the
    // fixture.
    std::unique_ptr<platform::AppcastUpdater> makeUpdater()
    {
        platform::AppcastUpdater::Options options;
        options.feedURL = config->feedURL;
        options.currentVersion = normalize(config->version);
        options.normalize = normalize;
        options.userAgent = config->userAgent();
        options.defaults = &defaults;
        auto updater = std::make_unique<platform::AppcastUpdater>(options);
        updater->start(this);
        updater->setUserDriver(this);
        return updater;
    }

    void serve(int status, std::string body, platform::HttpHeaders headers = {})
    {
        server.script("GET", "/appcast.xml", {ScriptedResponse{status, std::move(headers), std::move(body)}});
    }

    // Runs one silent check and waits for its outcome.
    void probe()
    {
        // Without these resets the outcome of an earlier check would satisfy the wait below at
        // once.
        found.reset();
        error.reset();
        updater->checkForUpdateInformation();
        // A failed ASSERT leaves only this helper, not the test that called it, so callers assert
        // again on found or error.
        ASSERT_TRUE(spinUntil([&] { return found || error; }));
    }

    // The two delegate callbacks record the outcome of a check, shown or not; the three driver
    // callbacks below record what would reach the user. Keeping them apart lets a test tell a
    // silent result from a visible one.
    void didFindValidUpdate(const UpdateItem& item) override { found = item; }
    void didNotFindUpdate(const platform::UpdaterError& e) override { error = e; }
    void showUpdateFound(const UpdateItem& item) override { shown.push_back("found " + item.displayVersion); }
    void showUpToDate(const std::string& version) override { shown.push_back("up to date " + version); }
    void showUpdateError(const std::string&) override { shown.push_back("error"); }

    LocalHttpServer server;
    platform::UserDefaults defaults;
    std::unique_ptr<ravozozerir::AppConfig> config;
    // Declared after the server, the defaults and config, so it is destroyed before them and its
    // pointer to the defaults does not outlive its target.
    std::unique_ptr<platform::AppcastUpdater> updater;
    std::optional<UpdateItem> found;
    std::optional<platform::UpdaterError> error;
    // Nothing empties this within a test, so waits on its size count all messages so far.
    std::vector<std::string> shown;
};

TEST_F(AppcastUpdaterTest, feedsFromTheServerEndFoundUpToDateOrFailed)
{
    // Versions run from 1.1.0 to 1.1.4999. All are below 1.2.0, since the second number decides
    // before the third, so even this long list must end as up to date.
    std::string thousands;
    for (int i = 0; i < 5000; ++i)
        thousands += item(std::to_string(i), "1.1." + std::to_string(i));
    struct Case {
        std::string name;
        int status;
        std::string body;
        platform::HttpHeaders headers;
        std::optional<std::string> foundVersion;
        // Read only when no version is expected. In the table 1001 goes with a readable feed that
        // has nothing newer, 1000 with one that does not parse, and 1002 with a failed fetch.
        int errorCode;
    };
    // In the first case both items beat 1.2.0 and the higher one must win. The malformed body is
    // cut at 150 characters, inside the channel title, so its tags never close. The huge body is
    // well-formed but expects the fetch code, not the parse code.
    const Case cases[] = {
        {"newer", 200, feed(item("130", "1.3.0", "https://quorvale.studio/nulva") + item("125", "1.2.5")), {}, "1.3.0", 0},
        {"equal", 200, feed(item("120", "1.2.0")), {}, std::nullopt, 1001},
        {"older", 200, feed(item("110", "1.1.0")), {}, std::nullopt, 1001},
        {"empty", 200, feed(""), {}, std::nullopt, 1001},
        {"thousands of items", 200, feed(thousands), {}, std::nullopt, 1001},
        {"malformed", 200, feed(item("130", "1.3.0")).substr(0, 150), {}, std::nullopt, 1000},
        {"huge", 200, feed(item("130", "1.3.0") + std::string(2 * 1024 * 1024, ' ')), {}, std::nullopt, 1002},
        {"not found", 404, "", {}, std::nullopt, 1002},
        {"redirected to another scheme", 302, "", {{"Location", "file:///etc/passwd"}}, std::nullopt, 1002},
    };
    // One updater serves the whole table, so each check also shows that the previous outcome, good
    // or bad, left it usable.
    updater = makeUpdater();
    for (const Case& c : cases) {
        serve(c.status, c.body, c.headers);
        probe();
        if (c.foundVersion) {
            ASSERT_TRUE(found) << c.name;
            EXPECT_EQ(found->displayVersion, *c.foundVersion) << c.name;
            EXPECT_EQ(found->link, "https://quorvale.studio/nulva") << c.name;
        } else {
            ASSERT_TRUE(error) << c.name;
            EXPECT_EQ(error->errorDomain, "SUSparkleErrorDomain") << c.name;
            EXPECT_EQ(error->code, c.errorCode) << c.name;
        }
    }
    EXPECT_TRUE(shown.empty()) << "silent checks show nothing";
    const auto requests = server.requests("/appcast.xml");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().header("User-Agent"), config->userAgent());
    EXPECT_FALSE(defaults.contains(platform::AppcastUpdater::lastCheckKey)) << "probes are not checks of record";
}

TEST_F(AppcastUpdaterTest, aBackgroundCheckShowsOnlyAFindAndTheUsersCheckShowsEverything)
{
    updater = makeUpdater();
    serve(200, feed(item("110", "1.1.0")));
    updater->checkForUpdatesInBackground();
    // Nothing is shown here, so the delegate's error is the only sign that the check ended. It
    // stays set afterwards, which is why the later waits count shown messages instead.
    ASSERT_TRUE(spinUntil([&] { return error.has_value(); }));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(defaults.date(platform::AppcastUpdater::lastCheckKey)) << "the check date is kept";

    serve(200, feed(item("130", "1.3.0")));
    updater->checkForUpdatesInBackground();
    ASSERT_TRUE(spinUntil([&] { return shown.size() == 1; }));
    EXPECT_EQ(shown.back(), "found 1.3.0");

    // The same feed that stayed silent in the background must now produce a message, because the
    // user asked.
    serve(200, feed(item("110", "1.1.0")));
    updater->checkForUpdates();
    ASSERT_TRUE(spinUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown.back(), "up to date 1.2.0");
    serve(500, "");
    updater->checkForUpdates();
    ASSERT_TRUE(spinUntil([&] { return shown.size() == 3; }));
    EXPECT_EQ(shown.back(), "error");
}

TEST_F(AppcastUpdaterTest, withoutAFeedEveryCheckFails)
{
    // Must come before makeUpdater(), which copies the address into the options.
    config->feedURL.reset();
    updater = makeUpdater();
    probe();
    ASSERT_TRUE(error);
    // 1001 would claim that a feed was read and held nothing newer, but here none was fetched, as
    // the empty request list confirms.
    EXPECT_NE(error->code, 1001);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AppcastUpdaterTest, theCheckerShowsWhatTheFeedOffers)
{
    serve(200, feed(item("130", "1.3.0")));
    ravozozerir::SparkleFacade facade(
        [this](const ravozozerir::AppConfig& appConfig) {
            platform::AppcastUpdater::Options options;
            options.feedURL = appConfig.feedURL;
            options.currentVersion = "1.2.0";
            options.normalize = normalize;
            options.defaults = &defaults;
            return std::make_shared<platform::AppcastUpdater>(options);
        },
        &defaults);
    facade.start(*config);
    // The test stores no such key itself, and value_or(false) turns a missing one into a failure,
    // so starting the facade has to switch automatic checks on.
    EXPECT_TRUE(defaults.boolValue("SUEnableAutomaticChecks").value_or(false));
    ravozozerir::UpdateChecker checker(facade, [](const std::string&) { return std::nullopt; },
                                       [] { return std::string("1.2.0"); });
    checker.check();
    // Waits only for the state to leave checking; the comparison below decides whether it ended in
    // the right place.
    ASSERT_TRUE(spinUntil([&] { return checker.state().value().kind != ravozozerir::UpdateChecker::State::Kind::checking; }));
    EXPECT_EQ(checker.state().value(), ravozozerir::UpdateChecker::State::updateAvailable("1.3.0"));
}

TEST(AppcastScheduleTest, automaticChecksRepeatEachIntervalWhileSwitchedOn)
{
    platform::VirtualRunLoop loop;
    platform::UserDefaults defaults;
    auto transport = std::make_shared<FakeTransport>();
    // The fake transport answers each request with an empty feed, so nothing needs to listen at
    // the feed address.
    transport->responder = [](const platform::HttpRequest&) { return FakeTransport::response(200, feed("")); };
    platform::AppcastUpdater::Options options;
    options.feedURL = "http://127.0.0.1:9/appcast.xml";
    options.currentVersion = "1.2.0";
    options.normalize = normalize;
    options.transport = transport;
    options.defaults = &defaults;
    // This test reads its counts straight after advance() without spinning, so the work of a check
    // has to run inline and be finished by then.
    options.executor = std::make_shared<platform::InlineExecutor>();
    platform::AppcastUpdater updater(options);
    updater.start(nullptr);
    loop.advance(3 * 86400);
    EXPECT_EQ(transport->count(), 0u) << "off until switched on";

    // The interval is changed after switching on and must still take effect. Checks then fall at
    // hours one, two and three, which gives a count of 3: switching on does not itself add one,
    // and the last check date equals the loop's current time.
    updater.setAutomaticallyChecksForUpdates(true);
    updater.setUpdateCheckInterval(3600);
    loop.advance(3 * 3600);
    EXPECT_EQ(transport->count(), 3u);
    EXPECT_EQ(defaults.boolValue(platform::AppcastUpdater::automaticChecksKey), true);
    EXPECT_EQ(updater.lastUpdateCheckDate(), loop.now());

    updater.setAutomaticallyChecksForUpdates(false);
    loop.advance(5 * 3600);
    EXPECT_EQ(transport->count(), 3u);
}

TEST(QtUpdateDialogTest, theButtonOpensTheItemsWebPageAndOnlyThat)
{
    platform::RecordingUrlOpener opener;
    // The shared opener is process-wide, so the former one is kept and put back at the end,
    // because the recording one is a local of this test.
    auto* previous = platform::UrlOpener::setShared(&opener);
    platform::QtUpdateDialog dialog;
    dialog.showUpdateFound(UpdateItem{"130", "1.3.0", "https://quorvale.studio/nulva/1.3"});
    ASSERT_TRUE(dialog.dialog());
    EXPECT_TRUE(dialog.dialog()->isVisible());
    EXPECT_TRUE(dialog.dialog()->text().contains(QStringLiteral("1.3.0")));
    QPushButton* open = nullptr;
    for (QAbstractButton* button : dialog.dialog()->buttons()) {
        // The button is found by role, so its label can change without breaking the test. The cast
        // yields null for another button type, which the assertion below catches.
        if (dialog.dialog()->buttonRole(button) == QMessageBox::AcceptRole)
            open = qobject_cast<QPushButton*>(button);
    }
    ASSERT_TRUE(open);
    open->click();
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://quorvale.studio/nulva/1.3"}));

    // The same dialog is reused with a link that is not a web address. The item is still shown,
    // but without an accept button, so the dialog checks links itself and does not rely on the
    // reader having filtered them.
    dialog.showUpdateFound(UpdateItem{"140", "1.4.0", "file:///etc/passwd"});
    for (QAbstractButton* button : dialog.dialog()->buttons())
        EXPECT_NE(dialog.dialog()->buttonRole(button), QMessageBox::AcceptRole) << "no page to open";
    dialog.showUpToDate("1.2.0");
    EXPECT_TRUE(dialog.dialog()->isVisible());
    platform::UrlOpener::setShared(previous);
}

} // namespace
