/*
 * Tests launching at login and the guess whether this start was such a launch. A scripted backend
 * is installed behind the static interface, and the tests set its status or the exception it
 * throws, then look at the flags and translated errors that come out. The second half checks the
 * decision made from argument, status and uptime, first as a pure function and then through the
 * process-wide detection. Backend and detection result are both shared by the whole process, so
 * each test that swaps the backend puts the former one back.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/login/AutostartEntry.h"
#include "services/AutostartLoginBackend.h"
#include "services/LaunchAtLogin.h"
#include "services/LaunchOrigin.h"

namespace {

using namespace ravozozerir;

// A backend that answers from a script, like the previews' one.
class ScriptedBackend final : public LaunchAtLoginBackend {
public:
    LaunchAtLoginStatus status() const override { return current; }
    void registerApp() override
    {
        // Counted before the throw, so failed attempts are included in the totals the error test
        // checks.
        ++registrations;
        if (failure)
            std::rethrow_exception(failure);
    }
    void unregisterApp() override
    {
        ++unregistrations;
        if (failure)
            std::rethrow_exception(failure);
    }

    LaunchAtLoginStatus current = LaunchAtLoginStatus::notRegistered;
    // Null means that registering and unregistering succeed; otherwise the same exception is
    // thrown each time.
    std::exception_ptr failure;
    int registrations = 0;
    int unregistrations = 0;
};

class LaunchAtLoginTest : public ::testing::Test {
protected:
    // The member initialisers run before this body, so the backend already exists here. setBackend
    // returns the one it replaces, which the destructor needs.
    LaunchAtLoginTest() { previous = LaunchAtLogin::setBackend(backend); }
    ~LaunchAtLoginTest() override { LaunchAtLogin::setBackend(previous); }

    std::shared_ptr<ScriptedBackend> backend = std::make_shared<ScriptedBackend>();
    std::shared_ptr<LaunchAtLoginBackend> previous;
};

TEST_F(LaunchAtLoginTest, derivedFlagsFollowTheStatus)
{
    struct Case {
        LaunchAtLoginStatus status;
        bool enabled;
        bool registered;
    };
    // requiresApproval is the case that separates the two flags: the user has switched the feature
    // on, so it is enabled, but the system will not start the program yet, so it is not
    // registered.
    for (const Case& c : {Case{LaunchAtLoginStatus::enabled, true, true},
                          Case{LaunchAtLoginStatus::requiresApproval, true, false},
                          Case{LaunchAtLoginStatus::notRegistered, false, false},
                          Case{LaunchAtLoginStatus::notFound, false, false},
                          Case{LaunchAtLoginStatus::unknown, false, false}}) {
        backend->current = c.status;
        EXPECT_EQ(LaunchAtLogin::status(), c.status);
        EXPECT_EQ(LaunchAtLogin::isEnabled(), c.enabled);
        EXPECT_EQ(LaunchAtLogin::isRegistered(), c.registered);
        // The scripted backend does not override isEnabled, so this checks that the base class
        // derives it from status() in the same way.
        EXPECT_EQ(backend->isEnabled(), c.enabled);
    }
}

TEST_F(LaunchAtLoginTest, platformStatusValuesMapByTheTable)
{
    EXPECT_EQ(AutostartLoginBackend::statusFromValue(0), LaunchAtLoginStatus::notRegistered);
    EXPECT_EQ(AutostartLoginBackend::statusFromValue(1), LaunchAtLoginStatus::enabled);
    EXPECT_EQ(AutostartLoginBackend::statusFromValue(2), LaunchAtLoginStatus::requiresApproval);
    EXPECT_EQ(AutostartLoginBackend::statusFromValue(3), LaunchAtLoginStatus::notFound);
    // Values outside 0 to 3, on either side, become unknown and are not taken for one of the real
    // states.
    EXPECT_EQ(AutostartLoginBackend::statusFromValue(4), LaunchAtLoginStatus::unknown);
    EXPECT_EQ(AutostartLoginBackend::statusFromValue(-1), LaunchAtLoginStatus::unknown);
}

TEST_F(LaunchAtLoginTest, backendErrorsAreTranslatedByDomainAndCode)
{
    using platform::LoginItemError;
    struct Case {
        std::exception_ptr thrown;
        LaunchAtLoginError expected;
    };
    // The domain is looked at together with the code: code 1 means requiresApproval in the service
    // domain, but in the POSIX domain it is an ordinary failure that keeps its message. Other
    // service codes, like 3 here, and foreign exceptions also pass their text on.
    const Case cases[] = {
        {std::make_exception_ptr(LoginItemError(LoginItemError::serviceDomain, 1, "x")),
         LaunchAtLoginError::requiresApproval()},
        {std::make_exception_ptr(LoginItemError(LoginItemError::serviceDomain, 2, "x")),
         LaunchAtLoginError::notFound()},
        {std::make_exception_ptr(LoginItemError(LoginItemError::serviceDomain, 3, "Operation not permitted")),
         LaunchAtLoginError::failed("Operation not permitted")},
        {std::make_exception_ptr(LoginItemError(LoginItemError::posixDomain, 1, "No space left on device")),
         LaunchAtLoginError::failed("No space left on device")},
        {std::make_exception_ptr(std::runtime_error("disk on fire")), LaunchAtLoginError::failed("disk on fire")},
    };
    for (const Case& c : cases) {
        backend->failure = c.thrown;
        // Both directions go through the same translation, so each error is tried with enable and
        // with disable.
        for (auto change : {&LaunchAtLogin::enable, &LaunchAtLogin::disable}) {
            try {
                change();
                ADD_FAILURE() << "no error thrown";
            } catch (const LaunchAtLoginError& error) {
                EXPECT_EQ(error, c.expected) << error.localizedDescription();
                EXPECT_EQ(error.localizedDescription(), c.expected.localizedDescription());
            }
        }
    }
    // Five cases with one call in each direction; a retry after a failure would raise these
    // counts.
    EXPECT_EQ(backend->registrations, 5);
    EXPECT_EQ(backend->unregistrations, 5);
}

TEST_F(LaunchAtLoginTest, errorsCompareByCaseAndFailedMessages)
{
    EXPECT_EQ(LaunchAtLoginError::failed("a"), LaunchAtLoginError::failed("a"));
    // The message is part of the comparison for failed, since it is all that tells two such errors
    // apart.
    EXPECT_FALSE(LaunchAtLoginError::failed("a") == LaunchAtLoginError::failed("b"));
    EXPECT_EQ(LaunchAtLoginError::requiresApproval(), LaunchAtLoginError::requiresApproval());
    EXPECT_FALSE(LaunchAtLoginError::requiresApproval() == LaunchAtLoginError::notFound());
    // Even with identical text the two differ, because the kind is compared and not just the
    // description shown to the user.
    EXPECT_FALSE(LaunchAtLoginError::notFound() ==
                 LaunchAtLoginError::failed(LaunchAtLoginError::notFound().localizedDescription()));
    EXPECT_EQ(LaunchAtLoginError::requiresApproval().localizedDescription(),
              "Open System Settings → Login Items to enable launch at login.");
    EXPECT_EQ(LaunchAtLoginError::notFound().localizedDescription(),
              "Move the app to your Applications folder to launch it at login.");
}

TEST(LaunchOriginTest, theLoginArgumentWinsThenTheRegisteredUptimeRule)
{
    struct Case {
        bool argument;
        LaunchAtLoginStatus status;
        double uptime;
        bool expected;
    };
    // The argument decides alone, even after 5000 seconds of uptime and without a registration.
    // Without it the status must be enabled and the uptime below 90: 89.9 passes and 90.0 does
    // not. requiresApproval fails even at 1 second, since the system would not have started the
    // program.
    const Case cases[] = {
        {true, LaunchAtLoginStatus::notRegistered, 5000, true},
        {false, LaunchAtLoginStatus::enabled, 89.9, true},
        {false, LaunchAtLoginStatus::enabled, 90.0, false},
        {false, LaunchAtLoginStatus::requiresApproval, 1, false},
        {false, LaunchAtLoginStatus::notRegistered, 1, false},
        {false, LaunchAtLoginStatus::unknown, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchOrigin::decide(c.argument, c.status, c.uptime), c.expected) << c.uptime;
}

TEST(LaunchOriginTest, detectsOnceThroughTheCurrentBackendAndTheLoopsUptime)
{
    // This test has no fixture, so it swaps the backend itself and must restore it at the end.
    auto backend = std::make_shared<ScriptedBackend>();
    backend->current = LaunchAtLoginStatus::enabled;
    auto previous = LaunchAtLogin::setBackend(backend);
    // Just the program name, without a login argument, so the answer has to come from the status
    // and the uptime.
    platform::ProcessInfo::setArguments({"nulva"});
    {
        // The loop supplies the uptime of 30 seconds, below the limit of 90, which together with
        // the enabled status gives true.
        platform::VirtualRunLoop loop(platform::Date(1796040000.0), 30.0);
        // Holds only while nothing earlier in the process has called detect, because the answer is
        // kept for good.
        EXPECT_EQ(LaunchOrigin::wasLaunchedAtLogin(), std::nullopt);
        LaunchOrigin::detect();
        EXPECT_EQ(LaunchOrigin::wasLaunchedAtLogin(), std::optional<bool>(true));

        // Worked out afresh, this status would give false; the unchanged answer shows that the
        // second call does not decide again.
        backend->current = LaunchAtLoginStatus::notRegistered;
        LaunchOrigin::detect();
        EXPECT_EQ(LaunchOrigin::wasLaunchedAtLogin(), std::optional<bool>(true)) << "answered once per process";
    }
    LaunchAtLogin::setBackend(previous);
}

} // namespace
