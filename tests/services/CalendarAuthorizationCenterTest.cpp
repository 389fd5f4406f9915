/*
 * Drives the calendar authorization center with a fake probe and a virtual run loop, and checks
 * when it reads the status, when it resets the store before reading, and what its callers are
 * told. The probe writes each call into a journal, so the tests compare whole sequences and an
 * extra or misplaced call fails. The app port is a shared global that the fixture swaps in and
 * puts back. A table test at the end covers how status and request flags turn into a display
 * state.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/appkit/FakeAppPort.h"
#include "platform/appkit/RecordingUrlOpener.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "services/CalendarAuthorizationCenter.h"

namespace {

using namespace ravozozerir;
using Status = CalendarAuthorizationStatus;

// Records reads and resets in one journal, so their order shows.
class FakeCalendarProbe final : public CalendarAuthorizationProbing {
public:
    Status authorizationStatus() override
    {
        journal.push_back("read");
        return current;
    }
    void resetStore() override { journal.push_back("reset"); }
    // Either keeps the reply for answerPending, like a prompt still on screen, or answers at once.
    // The status changes before the reply runs, so a read made from inside the reply sees the new
    // one.
    void requestFullAccess(GrantReply reply) override
    {
        journal.push_back("request");
        if (holdRequests) {
            pending.push_back(std::move(reply));
            return;
        }
        current = afterPrompt;
        reply(current == Status::fullAccess);
    }
    void answerPending()
    {
        current = afterPrompt;
        // The list is moved out first, so a request made from within a reply lands in the emptied
        // list and does not disturb this loop.
        auto replies = std::move(pending);
        pending.clear();
        // The reply says true even when afterPrompt is a refusal, which shows whether the center
        // goes by the reply or by the status it reads.
        for (auto& reply : replies)
            reply(true);
    }

    Status current = Status::notDetermined;
    Status afterPrompt = Status::fullAccess;
    bool holdRequests = false;
    std::vector<GrantReply> pending;
    std::vector<std::string> journal;
};

class CalendarCenterTest : public ::testing::Test {
protected:
    CalendarCenterTest() { previous = platform::AppPort::setShared(&app); }
    // Runs before the members are destroyed, so the shared port never points at a dead fake.
    ~CalendarCenterTest() override { platform::AppPort::setShared(previous); }

    std::shared_ptr<CalendarAuthorizationCenter> makeCenter(bool onActivation, bool onInit)
    {
        CalendarAuthorizationCenter::Options options;
        options.probe = probe;
        options.retryDelay = 0.4;
        options.refreshOnActivation = onActivation;
        options.refreshOnInit = onInit;
        return CalendarAuthorizationCenter::make(options);
    }

    platform::VirtualRunLoop loop;
    platform::FakeAppPort app;
    platform::AppPort* previous = nullptr;
    platform::RecordingUrlOpener opener;
    std::shared_ptr<FakeCalendarProbe> probe = std::make_shared<FakeCalendarProbe>();
};

TEST_F(CalendarCenterTest, theInitialRefreshHappensInsideConstruction)
{
    probe->current = Status::denied;
    auto center = makeCenter(false, true);
    EXPECT_EQ(center->status().value(), Status::denied);
    EXPECT_EQ(probe->journal, (std::vector<std::string>{"read"})) << "nothing known yet: no reset";
}

TEST_F(CalendarCenterTest, pollTicksResetTheStoreOnlyOnceTheStatusIsKnown)
{
    auto center = makeCenter(false, false);
    center->startPolling();
    EXPECT_EQ(probe->journal, (std::vector<std::string>{"read"})) << "a poll tick runs directly, no task";
    // The second tick still holds the unknown status from the first read, so it reads without a
    // reset. That read brings writeOnly, and the third tick is the first to reset.
    probe->current = Status::writeOnly;
    loop.advance(2.0);
    EXPECT_EQ(probe->journal, (std::vector<std::string>{"read", "read"}));
    loop.advance(2.0);
    EXPECT_EQ(probe->journal, (std::vector<std::string>{"read", "read", "reset", "read"}));
}

TEST_F(CalendarCenterTest, activationReadsTwiceUnlessFullAccess)
{
    struct Case {
        Status status;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {Status::fullAccess, {"reset", "read"}},
        {Status::writeOnly, {"reset", "read", "reset", "read"}},
        {Status::denied, {"reset", "read", "reset", "read"}},
        {Status::restricted, {"reset", "read", "reset", "read"}},
    };
    for (const Case& c : cases) {
        probe->current = c.status;
        auto center = makeCenter(true, true);
        // Drops the calls made during construction. The status is known by then, which is why
        // activation starts with a reset.
        probe->journal.clear();
        app.becomeActive();
        loop.drain();
        loop.advance(0.4);
        // The second read comes after the 0.4 s retry delay; five more seconds show that no third
        // one follows.
        loop.advance(5);
        EXPECT_EQ(probe->journal, c.journal) << static_cast<int>(c.status);
    }
}

TEST_F(CalendarCenterTest, requestStatusAlwaysResetsAndATimeoutReadsWithoutReset)
{
    auto center = makeCenter(false, false);
    std::vector<Status> answers;
    center->requestStatus([&](Status s) { answers.push_back(s); });
    EXPECT_EQ(probe->journal, (std::vector<std::string>{"request", "reset", "read"})) << "reset even while unknown";
    EXPECT_EQ(answers, (std::vector<Status>{Status::fullAccess}));

    probe->journal.clear();
    probe->holdRequests = true;
    probe->afterPrompt = Status::denied;
    center->requestAccess(2.0, [&](Status s) { answers.push_back(s); });
    // The second caller joins the request already running. Each has its own 2 s timeout and then
    // its own plain read, which still finds full access from the first part.
    center->requestAccess(2.0, [&](Status s) { answers.push_back(s); });
    loop.advance(2.0);
    EXPECT_EQ(probe->journal, (std::vector<std::string>{"request", "read", "read"})) << "one request; plain reads";
    EXPECT_EQ(answers, (std::vector<Status>{Status::fullAccess, Status::fullAccess, Status::fullAccess}));

    probe->answerPending();
    loop.drain();
    EXPECT_EQ(center->status().value(), Status::denied) << "the request went on and published";
    // Callers already answered by the timeout are not called again when the late reply arrives.
    EXPECT_EQ(answers.size(), 3u);
}

// No desktop has a calendar privacy page: nothing is handed to the desktop.
TEST_F(CalendarCenterTest, openingSettingsOpensNothing)
{
    platform::UrlOpener* previousOpener = platform::UrlOpener::setShared(&opener);
    makeCenter(false, false)->openSystemSettings();
    // Restored before the check, since the opener is a fixture member and the shared pointer is
    // global.
    platform::UrlOpener::setShared(previousOpener);
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(CalendarCenterTest, linuxHasNoCalendarPermissionToGrant)
{
    // No probe is set, so the default one is used; it reports restricted at once, and asking for
    // access does not change that.
    CalendarAuthorizationCenter::Options options;
    options.refreshOnActivation = false;
    auto center = CalendarAuthorizationCenter::make(options);
    EXPECT_EQ(center->status().value(), Status::restricted);
    std::vector<Status> answers;
    center->requestAccess(2.0, [&](Status s) { answers.push_back(s); });
    loop.drain();
    EXPECT_EQ(answers, (std::vector<Status>{Status::restricted}));
    EXPECT_FALSE(CalendarAuthorizationCenter::isGranted(center->status().value()));
}

TEST(CalendarDisplayStateTest, resolvesByTheTable)
{
    using State = CalendarDisplayState;
    struct Case {
        int status;
        bool requesting;
        bool requested;
        State expected;
    };
    // A running request shows only while the status is 0 or 5; settled ones such as 1 and 3 win
    // over it. Once a request has been made, 0 becomes denied, while 5 stays idle.
    const Case cases[] = {
        {0, true, true, State::requesting}, {0, false, true, State::denied},    {0, false, false, State::idle},
        {1, true, true, State::restricted}, {2, false, false, State::denied},   {3, true, false, State::granted},
        {4, false, false, State::limited},  {5, false, true, State::idle},      {5, true, true, State::requesting},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveCalendarDisplayState(static_cast<Status>(c.status), c.requesting, c.requested), c.expected)
            << c.status;
    EXPECT_FALSE(CalendarAuthorizationCenter::isGranted(Status::writeOnly));
}

} // namespace
