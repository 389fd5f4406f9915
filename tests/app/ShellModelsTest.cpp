/*
 * Tests the small models of the app's shell: telemetry conversion, updater options, preferences,
 * appearance, link routing and the login item. Each model is driven through its public calls,
 * while a recording host, a scripted login backend, a captured log or a post counter shows the
 * effects. The appearance host, the applied mode and the login backend are process-wide, so a test
 * that installs its own puts the former one back before its local objects go. Time matters only
 * for the router, whose log limit runs on the virtual loop.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppPreferences.h"
#include "app/AppURLRouter.h"
#include "app/Appearance.h"
#include "app/LibraryTelemetrySink.h"
#include "app/LoginItemService.h"
#include "app/NulvaApp.h"
#include "app/UILanguage.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/login/AutostartEntry.h"
#include "services/AppConfig.h"
#include "services/LaunchAtLogin.h"
#include "ui/style/AppearanceMode.h"

namespace nulva {
namespace {

// Counts the posts of one notification name.
class PostCounter {
public:
    // The observer captures this, so a counter must stay where it was built. The count is declared
    // before the token and is therefore already 0 when observing begins.
    explicit PostCounter(const char* name)
        : m_token(platform::NotificationCenter::defaultCenter().addObserver(
              name, [this](const platform::Notification&) { ++count; }))
    {
    }
    int count = 0;

private:
    platform::ObserverToken m_token;
};

// Keeps each applied mode in order, repeats included, so a test can tell a repaint with an equal
// value from no repaint at all.
class RecordingAppearanceHost final : public AppearanceHost {
public:
    void applyToWindows(AppearanceMode mode) override { applied.push_back(mode); }
    // The callback is only kept, never called from here; the tests report a theme change by
    // calling systemAppearanceChanged directly.
    void installObservers(std::function<void(bool)> changed) override
    {
        ++installs;
        themeChanged = std::move(changed);
    }

    std::vector<AppearanceMode> applied;
    int installs = 0;
    std::function<void(bool)> themeChanged;
};

// The whole map is compared, so an extra or lost property fails as well as a changed type.
TEST(LibraryTelemetrySinkTest, TextStaysTextAndABooleanStaysABoolean)
{
    const auto converted = LibraryTelemetrySink::convert({{"routine", std::string("neckBreak")}, {"timedOnly", true}});
    EXPECT_EQ(converted, (ravozozerir::TelemetryProperties{{"routine", ravozozerir::TelemetryValue("neckBreak")},
                             {"timedOnly", ravozozerir::TelemetryValue(true)}}));
}

// A build without an update feed checks nothing: its updates come with the system's packages.
TEST(NulvaAppTest, TheUpdaterStartsOnlyWithAFeedToRead)
{
    // An empty configuration has no feed address. Only the updater depends on it; crash reports
    // and telemetry stay on.
    const ravozozerir::AppConfig bare(nlohmann::json::object(), "nulva", "s@example.org", std::nullopt);
    const auto withoutFeed = NulvaApp::bootstrapOptions(bare);
    EXPECT_FALSE(withoutFeed.installSparkle);
    EXPECT_TRUE(withoutFeed.installCrashReporter);
    EXPECT_TRUE(withoutFeed.installTelemetry);

    const ravozozerir::AppConfig fed(nlohmann::json{{"SUFeedURL", "https://example.org/nulva/appcast.xml"}}, "nulva",
                                     "s@example.org", std::nullopt);
    EXPECT_TRUE(NulvaApp::bootstrapOptions(fed).installSparkle);
}

// With nothing stored the values are "system" and "auto". Unknown values such as "EN" and "sepia"
// are passed on unchanged; turning them into something usable is left to the code that applies
// them. The last object is built after the writes because it has to pick them up at construction.
TEST(AppPreferencesTest, StartsFromTheStoredValuesAsTheyAre)
{
    platform::UserDefaults defaults;
    EXPECT_EQ(AppPreferences(defaults).language().value(), "system");
    EXPECT_EQ(AppPreferences(defaults).appearance().value(), "auto");
    defaults.set(uiLanguageKey, "EN");
    defaults.set(appearanceKey, "sepia");
    AppPreferences preferences(defaults);
    EXPECT_EQ(preferences.language().value(), "EN");
    EXPECT_EQ(preferences.appearance().value(), "sepia");
}

// Equal values are not filtered out: setting "de" twice posts twice, and "dark" twice repaints
// twice.
TEST(AppPreferencesTest, EveryAssignmentStoresAndActsEqualValuesToo)
{
    platform::UserDefaults defaults;
    AppPreferences preferences(defaults);
    RecordingAppearanceHost host;
    auto* previousHost = setAppearanceHost(&host);
    PostCounter languageChanges(languageChangedNotification);
    PostCounter appearanceChanges(appearanceChangedNotification);
    // Remembered to show that choosing a language only stores and announces it; the table in use
    // must not change.
    const std::string codeBefore = platform::Bundle::main().language();

    preferences.setLanguage("de");
    preferences.setLanguage("de");
    EXPECT_EQ(languageChanges.count, 2);
    EXPECT_EQ(defaults.string(uiLanguageKey), "de");
    // The setter applies no override itself.
    EXPECT_EQ(platform::Bundle::main().language(), codeBefore);

    preferences.setAppearance("dark");
    preferences.setAppearance("dark");
    preferences.setAppearance("light");
    preferences.setAppearance("sepia");
    EXPECT_EQ(appearanceChanges.count, 4);
    // An unknown name is stored as it was given but applied as automatic, so the stored text and
    // the applied mode may differ.
    EXPECT_EQ(host.applied, (std::vector{AppearanceMode::dark, AppearanceMode::dark, AppearanceMode::light,
                                         AppearanceMode::automatic}));
    EXPECT_EQ(defaults.string(appearanceKey), "sepia");
    EXPECT_EQ(appliedAppearanceMode(), AppearanceMode::automatic);

    // Observers once per process; the host may have been installed by an earlier test.
    EXPECT_LE(host.installs, 1);
    EXPECT_TRUE(appearanceObserversInstalled());
    // The host is a local object, so the process must not keep pointing at it.
    setAppearanceHost(previousHost);
}

// Names are matched exactly, and anything unknown, "Dark" included, falls back to index 0.
TEST(AppearanceTest, IndexAndEffectiveAppearance)
{
    const struct {
        const char* stored;
        int index;
    } rows[] = {{"auto", 0}, {"light", 1}, {"dark", 2}, {"Dark", 0}, {"", 0}, {"system", 0}};
    for (const auto& row : rows)
        EXPECT_EQ(appearanceIndex(row.stored), row.index) << row.stored;

    // The system's theme counts only in automatic mode; light and dark win over it in both
    // directions. The steps end in automatic with a light system, which leaves plain state for
    // later tests.
    setSystemAppearanceIsDark(true);
    setAppliedAppearanceMode(AppearanceMode::automatic);
    EXPECT_TRUE(effectiveAppearanceIsDark());
    setAppliedAppearanceMode(AppearanceMode::light);
    EXPECT_FALSE(effectiveAppearanceIsDark());
    setSystemAppearanceIsDark(false);
    setAppliedAppearanceMode(AppearanceMode::dark);
    EXPECT_TRUE(effectiveAppearanceIsDark());
    setAppliedAppearanceMode(AppearanceMode::automatic);
    EXPECT_FALSE(effectiveAppearanceIsDark());
}

// Repainting and posting are separate effects: a fixed appearance skips the repaint but observers
// are still told.
TEST(AppearanceTest, ASystemThemeChangeRepaintsFollowingWindowsAndPosts)
{
    RecordingAppearanceHost host;
    auto* previousHost = setAppearanceHost(&host);
    PostCounter changes(appearanceChangedNotification);

    applyAppearance(0);
    // Drops the repaint caused by applyAppearance itself, so that only the reaction to the system
    // change is checked.
    host.applied.clear();
    systemAppearanceChanged(true);
    EXPECT_TRUE(systemAppearanceIsDark());
    EXPECT_EQ(host.applied, std::vector{AppearanceMode::automatic});

    applyAppearance(1);
    host.applied.clear();
    systemAppearanceChanged(false);
    EXPECT_TRUE(host.applied.empty()) << "a fixed appearance ignores the system";
    // Four posts for four calls: two applied appearances and two system changes, the ignored one
    // among them.
    EXPECT_EQ(changes.count, 4);
    setAppearanceHost(previousHost);
    // Runs after the former host is back, so the reset to automatic does not go to the local one.
    applyAppearance(0);
}

TEST(AppURLRouterTest, RoutesItsSchemeInAnyCaseAndLogsOthersByScheme)
{
    platform::VirtualRunLoop loop;
    platform::CapturingLogSink logs;
    int opened = 0;
    AppURLRouter router([&] { ++opened; }, [](const std::string& text) -> std::optional<URLReference> {
        if (text == "%%")
            return std::nullopt;
        const auto colon = text.find(':');
        if (colon == std::string::npos)
            return URLReference{};
        return URLReference{text.substr(0, colon)};
    });
    const struct {
        std::optional<std::string> text;
        int opens;
        const char* logged; // nullptr: nothing
    } rows[] = {
        {"nulva://open", 1, nullptr},
        {"NULVA://open", 1, nullptr},
        {"Nulva:settings?tab=about#x", 1, nullptr},
        {"https://example.org/x", 0, "Ignored a link Nulva does not own: https"},
        {"nulvax://open", 0, "Ignored a link Nulva does not own: nulvax"},
        {"example.org/x", 0, "Ignored a link Nulva does not own: ?"},
        {"%%", 0, nullptr},
        {std::nullopt, 0, nullptr},
    };
    for (const auto& row : rows) {
        // Reset for each row, so the expectations are per link and not running totals. The three
        // refused links together stay below the limit at which messages are held back.
        opened = 0;
        logs.clear();
        router.handleGetURLEvent(row.text);
        EXPECT_EQ(opened, row.opens) << row.text.value_or("(none)");
        if (row.logged) {
            ASSERT_EQ(logs.entries().size(), 1u);
            EXPECT_EQ(logs.entries()[0].message, row.logged);
            EXPECT_EQ(logs.entries()[0].level, platform::LogLevel::error);
            EXPECT_EQ(logs.entries()[0].category, "app");
        } else {
            EXPECT_TRUE(logs.entries().empty()) << row.text.value_or("(none)");
        }
    }

    // A scheme of a megabyte is shown cut and quoted; a flood of links is told by a count.
    loop.advance(10.0);
    logs.clear();
    // The scheme is 1048576 letters and one escape character, 1048577 bytes. 32 of them are shown,
    // which leaves the 1048545 in the message. The control character also shows why the text is
    // quoted.
    router.handleGetURLEvent(std::string(1 << 20, 'x') + "\x1b:y");
    ASSERT_EQ(logs.entries().size(), 1u);
    EXPECT_EQ(logs.entries()[0].message,
              "Ignored a link Nulva does not own: \"" + std::string(32, 'x') + "\"... (1048545 more bytes)");
    for (int i = 0; i < 1000; ++i)
        router.handleGetURLEvent("https://example.org/" + std::to_string(i));
    // Five messages are let through per 10 s. The long link used one, so four of the thousand are
    // logged and 996 are only counted; the summary then makes the sixth entry.
    EXPECT_EQ(logs.entries().size(), 5u);
    loop.advance(10.0);
    EXPECT_EQ(logs.count("Ignored links Nulva does not own (996 more in 10 s)"), 1u);
    loop.advance(30.0);
    EXPECT_EQ(logs.entries().size(), 6u) << "a flood that ended is told once";
}

// A login item whose status and failures the test scripts.
class ScriptedLoginBackend final : public ravozozerir::LaunchAtLoginBackend {
public:
    ravozozerir::LaunchAtLoginStatus status() const override { return current; }
    void registerApp() override { act(registerFailure, afterRegister); }
    void unregisterApp() override { act(unregisterFailure, ravozozerir::LaunchAtLoginStatus::notRegistered); }

    ravozozerir::LaunchAtLoginStatus current = ravozozerir::LaunchAtLoginStatus::notRegistered;
    // What a successful registration leads to; a test changes it to play a system that wants the
    // user's approval first.
    ravozozerir::LaunchAtLoginStatus afterRegister = ravozozerir::LaunchAtLoginStatus::enabled;
    std::optional<platform::LoginItemError> registerFailure;
    std::optional<platform::LoginItemError> unregisterFailure;

private:
    // A failure is thrown before the status changes, so a failed attempt leaves the earlier state
    // in force, as the tests on failure expect.
    void act(const std::optional<platform::LoginItemError>& failure, ravozozerir::LaunchAtLoginStatus next)
    {
        if (failure)
            throw *failure;
        current = next;
    }
};

class LoginItemServiceTest : public testing::Test {
protected:
    // The backend is declared before m_previous and so already exists when this initialiser
    // installs it. The call returns the one that was in place, which the destructor puts back.
    LoginItemServiceTest()
        : m_previous(ravozozerir::LaunchAtLogin::setBackend(backend))
    {
    }
    ~LoginItemServiceTest() override { ravozozerir::LaunchAtLogin::setBackend(m_previous); }

    static std::string text(const std::string& key) { return platform::Bundle::main().localizedString(key); }

    std::shared_ptr<ScriptedLoginBackend> backend = std::make_shared<ScriptedLoginBackend>();
    platform::CapturingLogSink logs;

private:
    std::shared_ptr<ravozozerir::LaunchAtLoginBackend> m_previous;
};

// Waiting for approval counts as switched on, with the flag and the text telling the user what is
// left to do. It is not a failure, so nothing is logged.
TEST_F(LoginItemServiceTest, EnablingThatNeedsApprovalShowsTheApprovalText)
{
    backend->afterRegister = ravozozerir::LaunchAtLoginStatus::requiresApproval;
    LoginItemService service;
    EXPECT_FALSE(service.isEnabled().value());
    service.setEnabled(true);
    EXPECT_TRUE(service.isEnabled().value());
    EXPECT_TRUE(service.needsApproval().value());
    EXPECT_EQ(service.message().value(), text("loginItem.needsApproval"));
    EXPECT_TRUE(logs.entries().empty());
}

// The switch follows the status read back and not the value asked for: after the failed disable it
// is still on.
TEST_F(LoginItemServiceTest, AFailedDisableIsClearedByALaterSuccessfulEnable)
{
    backend->current = ravozozerir::LaunchAtLoginStatus::enabled;
    backend->unregisterFailure = platform::LoginItemError(platform::LoginItemError::posixDomain, 13, "Permission denied");
    LoginItemService service;
    service.setEnabled(false);
    const std::string failed = platform::Bundle::main().localizedFormat("loginItem.failed %@", {"Permission denied"});
    EXPECT_EQ(service.message().value(), failed);
    EXPECT_TRUE(service.isEnabled().value()) << "the real state after the failed attempt";
    ASSERT_EQ(logs.messages("app").size(), 1u);
    EXPECT_EQ(logs.messages("app")[0], "launch at login: Permission denied");

    // A refresh alone keeps a message while not enabled, and clears it once enabled.
    backend->current = ravozozerir::LaunchAtLoginStatus::notRegistered;
    service.refresh();
    EXPECT_EQ(service.message().value(), failed);
    // The scripted disable failure is still set but does not affect registering. The status
    // becomes enabled, and that removes the old message.
    service.setEnabled(true);
    EXPECT_EQ(service.message().value(), std::nullopt);
    EXPECT_TRUE(service.isEnabled().value());
}

// This error has a text of its own instead of the general one with the system's wording. The
// status never left notRegistered, so the switch stays off, and the attempt is logged once.
TEST_F(LoginItemServiceTest, AFailedEnableKeepsItsMessageAndTheSwitchOff)
{
    backend->registerFailure = platform::LoginItemError(platform::LoginItemError::serviceDomain,
                                                        platform::LoginItemError::codeNotFound, "not found");
    LoginItemService service;
    service.setEnabled(true);
    EXPECT_FALSE(service.isEnabled().value());
    EXPECT_FALSE(service.needsApproval().value());
    EXPECT_EQ(service.message().value(), text("loginItem.notFound"));
    EXPECT_EQ(logs.messages("app").size(), 1u);
}

} // namespace
} // namespace nulva
