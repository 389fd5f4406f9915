/*
 * Tests the path of an update check from the checker through the facade to an updater, and of the
 * answer back into an observable state. A fake updater logs the calls it gets and answers only
 * when a test tells it to, while a virtual run loop moves the time, so late answers and timeouts
 * can be played in a chosen order. The facade has to be started before the updater can answer,
 * because starting is what hands over the delegate. A stub variable can replace the updater's
 * answer altogether.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "services/SparkleFacade.h"
#include "services/UpdateChecker.h"

namespace {

using namespace ravozozerir;
using platform::UpdateItem;
using platform::UpdaterError;
using State = UpdateChecker::State;

// An updater that records what it is asked and answers when the test says.
class FakeUpdater final : public platform::UpdaterPort {
public:
    // Keeps a reference to the defaults, so they must outlive the updater.
    explicit FakeUpdater(platform::UserDefaults& defaults)
        : m_defaults(defaults)
    {
    }

    void start(platform::UpdaterDelegate* d) override
    {
        delegate = d;
        calls.push_back("start");
    }
    void setUserDriver(platform::UpdateUserDriver*) override {}
    // A missing key and a stored "no" both read as false here. Only the defaults themselves can
    // tell a user's refusal from a choice never made.
    bool automaticallyChecksForUpdates() const override { return m_defaults.boolValue("SUEnableAutomaticChecks").value_or(false); }
    // Writes to the same defaults the facade was given, so both see one setting. The call is
    // logged too, which lets a test tell a value set at start from one stored before.
    void setAutomaticallyChecksForUpdates(bool enabled) override
    {
        m_defaults.set("SUEnableAutomaticChecks", enabled);
        calls.push_back(enabled ? "automatic on" : "automatic off");
    }
    double updateCheckInterval() const override { return interval; }
    void setUpdateCheckInterval(double seconds) override { interval = seconds; }
    std::optional<platform::Date> lastUpdateCheckDate() const override { return lastCheck; }
    void checkForUpdatesInBackground() override { calls.push_back("background"); }
    void checkForUpdates() override { calls.push_back("interactive"); }
    void checkForUpdateInformation() override { calls.push_back("information"); }
    void clearFeedURLFromUserDefaults() override { calls.push_back("clear feed"); }

    // Calls the delegate directly on the caller's stack, so the checker's state can be read on the
    // next line. It needs an earlier start, as the delegate is null until then.
    void found(const std::string& version) { delegate->didFindValidUpdate(UpdateItem{version, version, std::nullopt}); }
    // The domain can be replaced to imitate an error that does not come from the updater itself.
    void notFound(int code, const std::string& domain = UpdaterError::domain)
    {
        delegate->didNotFindUpdate(UpdaterError{domain, code, "x"});
    }

    platform::UpdaterDelegate* delegate = nullptr;
    std::vector<std::string> calls;
    double interval = 0;
    std::optional<platform::Date> lastCheck;

private:
    platform::UserDefaults& m_defaults;
};

class UpdateCheckerTest : public ::testing::Test {
protected:
    // The lambdas read the updater and the stub through the fixture when they are called, so a
    // test may change either after construction. Only the one variable name yields the stub; any
    // other name reads as unset.
    UpdateCheckerTest()
        : facade([this](const AppConfig&) { return updater; }, &defaults)
        , checker(
              facade, [this](const std::string& name) { return name == "QVL_UPDATE_PROBE_STUB" ? stub : std::nullopt; },
              [] { return std::string("1.4.0"); })
    {
    }

    void start() { facade.start(config); }

    // Declared first, so it exists before the facade and the checker and is destroyed after them;
    // their clock and timers depend on it.
    platform::VirtualRunLoop loop;
    platform::UserDefaults defaults;
    std::shared_ptr<FakeUpdater> updater = std::make_shared<FakeUpdater>(defaults);
    std::optional<std::string> stub;
    SparkleFacade facade;
    UpdateChecker checker;
    AppConfig config{"nulva", "studio.quorvale.Nulva", "Nulva", "1.4", "27", "s", "http://127.0.0.1:9",
                     std::nullopt, std::nullopt, DistributionChannel::direct};
};

TEST_F(UpdateCheckerTest, startSetsTheUpdaterUpOnceAndChecksWhenTheLastCheckIsOld)
{
    start();
    start();
    // The second start adds no call. With no date of a last check the launch check is due, and it
    // comes last, after the settings are in place.
    EXPECT_EQ(updater->calls, (std::vector<std::string>{"start", "automatic on", "clear feed", "background"}));
    EXPECT_EQ(updater->interval, 86400);
    EXPECT_EQ(facade.logger().subsystem(), "studio.quorvale.Nulva");
    EXPECT_TRUE(facade.automaticallyChecksForUpdates());
}

TEST_F(UpdateCheckerTest, checksAreAvailableWithAnUpdaterOrTheStubAlone)
{
    EXPECT_FALSE(checker.isAvailable()) << "no updater: nothing a check could tell";
    stub = "available";
    EXPECT_TRUE(checker.isAvailable());
    stub.reset();
    start();
    EXPECT_TRUE(checker.isAvailable());
}

TEST_F(UpdateCheckerTest, aUsersChoiceOfNoAutomaticChecksSurvivesTheStart)
{
    // Stored before the start, as a choice from an earlier run would be.
    defaults.set("SUEnableAutomaticChecks", false);
    start();
    EXPECT_FALSE(facade.automaticallyChecksForUpdates());
    EXPECT_EQ(std::count(updater->calls.begin(), updater->calls.end(), "automatic on"), 0);
}

TEST_F(UpdateCheckerTest, theLaunchCheckWaitsFourHoursAndSaysSo)
{
    platform::CapturingLogSink sink;
    // 3 h 59 min is 10800 + 3540 = 14340 seconds, just under the limit of 14400. The clock is
    // virtual, so the logged age is exact.
    updater->lastCheck = loop.now() - (3 * 3600 + 59 * 60);
    start();
    EXPECT_EQ(std::count(updater->calls.begin(), updater->calls.end(), "background"), 0);
    EXPECT_TRUE(sink.contains("skipping launch update check; last was 14340.000000s ago"));

    // The first facade has already started and would ignore another start, so the other side of
    // the limit, 14401 seconds, needs a fresh updater and facade.
    auto later = std::make_shared<FakeUpdater>(defaults);
    later->lastCheck = loop.now() - (4 * 3600 + 1);
    SparkleFacade other([&](const AppConfig&) { return later; }, &defaults);
    other.start(config);
    EXPECT_EQ(later->calls.back(), "background");
}

TEST_F(UpdateCheckerTest, probeOutcomesBecomeStates)
{
    start();
    struct Case {
        std::function<void()> answer;
        State expected;
    };
    // Only the updater's own "no update" code means up to date. Its other error, and an error from
    // a foreign domain, end as failed.
    const Case cases[] = {
        {[&] { updater->found("2.0.1"); }, State::updateAvailable("2.0.1")},
        {[&] { updater->notFound(UpdaterError::noUpdateError); }, State::upToDate("1.4.0")},
        {[&] { updater->notFound(UpdaterError::appcastError); }, State::failed()},
        {[&] { updater->notFound(1001, "NSURLErrorDomain"); }, State::failed()},
    };
    // The cases share one checker, so each check after the first also shows that a finished result
    // gives way to checking again.
    for (const Case& c : cases) {
        checker.check();
        EXPECT_EQ(checker.state().value(), State::checking());
        EXPECT_EQ(updater->calls.back(), "information");
        c.answer();
        EXPECT_EQ(checker.state().value(), c.expected);
    }
}

TEST_F(UpdateCheckerTest, twentySecondsWithoutAnAnswerFailAndALateAnswerChangesNothing)
{
    start();
    checker.check();
    loop.advance(19.9);
    EXPECT_EQ(checker.state().value(), State::checking());
    loop.advance(0.1);
    EXPECT_EQ(checker.state().value(), State::failed());
    // The timeout has ended this check, so even a valid update found afterwards is ignored.
    updater->found("9.0.0");
    EXPECT_EQ(checker.state().value(), State::failed());
}

TEST_F(UpdateCheckerTest, aSecondCheckReplacesTheFirstAndItsTimeout)
{
    start();
    checker.check();
    loop.advance(15);
    checker.check();
    // 25 seconds after the first check but only 10 after the second: the first timeout, due at 20,
    // would have shown as failed.
    loop.advance(10);
    EXPECT_EQ(checker.state().value(), State::checking()) << "the first timeout was cancelled";
    updater->found("2.0.0");
    EXPECT_EQ(checker.state().value(), State::updateAvailable("2.0.0"));
    // Runs past the second timeout as well, which must not overwrite a result that has arrived.
    loop.advance(30);
    EXPECT_EQ(checker.state().value(), State::updateAvailable("2.0.0"));
}

TEST_F(UpdateCheckerTest, cancellingOrHandingOverDropsThePendingAnswer)
{
    start();
    checker.check();
    checker.cancel();
    EXPECT_EQ(checker.state().value(), State::idle());
    updater->found("2.0.0");
    EXPECT_EQ(checker.state().value(), State::idle());

    checker.check();
    checker.checkForUpdatesNow();
    EXPECT_EQ(updater->calls.back(), "interactive");
    // The probe was given up when the interactive check took over. Neither this answer nor the
    // timeout that would fall within the next 30 seconds may change the state.
    updater->notFound(UpdaterError::noUpdateError);
    loop.advance(30);
    EXPECT_EQ(checker.state().value(), State::idle()) << "a late answer does not turn idle into a result";
}

TEST_F(UpdateCheckerTest, theStubVariableForcesTheOutcomeAtEachCheck)
{
    start();
    const std::size_t calls = updater->calls.size();
    // The stub supplies only the outcome, so the version reported as available is the running one,
    // 1.4.0. A value other than the two known words, such as "anything", reads as up to date.
    const std::pair<std::optional<std::string>, State> cases[] = {
        {"available", State::updateAvailable("1.4.0")},
        {"failed", State::failed()},
        {"", State::upToDate("1.4.0")},
        {"anything", State::upToDate("1.4.0")},
    };
    for (const auto& [value, expected] : cases) {
        stub = value;
        checker.check();
        // The result is there as soon as check returns, without passing through a wait for an
        // answer.
        EXPECT_EQ(checker.state().value(), expected) << *value;
    }
    EXPECT_EQ(updater->calls.size(), calls) << "the updater is never asked";
    loop.advance(30);
    EXPECT_EQ(checker.state().value(), State::upToDate("1.4.0"));
}

TEST_F(UpdateCheckerTest, aFacadeNeverStartedFailsAtOnce)
{
    // No answer could come without a started updater, so the check fails right away instead of
    // after the 20-second timeout.
    checker.check();
    EXPECT_EQ(checker.state().value(), State::failed());
    facade.checkForUpdatesNow();
    EXPECT_TRUE(updater->calls.empty());
    EXPECT_FALSE(facade.automaticallyChecksForUpdates());
}

} // namespace
