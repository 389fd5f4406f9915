/*
 * Tests how a popover is revealed under a status item and how it closes when the user turns
 * elsewhere. The reveal half feeds scripted anchor frames to StatusItemReveal by reading number,
 * advances a virtual clock and compares a journal of callbacks, so both timing and order are
 * checked. The dismissal half sends clicks, loss of activation and activations of other
 * applications through fake ports to a PopoverFocusDismissal, then looks at the popover and the
 * log. Both fixtures replace process-wide shared ports and put the old ones back, so the object
 * under test must be created while its fixture exists.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/appkit/FakeAppPort.h"
#include "platform/appkit/FakeGlobalClickMonitor.h"
#include "platform/appkit/FakePopoverPort.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "services/PopoverFocusDismissal.h"
#include "services/StatusItemReveal.h"

namespace {

using namespace ravozozerir;
using platform::Rect;

// The status item's anchor frame by reading number.
class ScriptedAnchor final : public platform::AnchorSource {
public:
    explicit ScriptedAnchor(std::function<std::optional<Rect>(int)> script)
        : m_script(std::move(script))
    {
    }
    // Passes the number of this reading, starting at 0, and then counts it. The interface makes
    // the method const, hence the mutable counter.
    std::optional<Rect> anchorFrame() const override { return m_script(readings++); }

    mutable int readings = 0;

private:
    std::function<std::optional<Rect>(int)> m_script;
};

// Frames differ only in x, so equal arguments mean an unmoved item.
Rect frameAt(double x)
{
    return Rect{x, 0, 24, 24};
}

class StatusItemRevealTest : public ::testing::Test {
protected:
    // setShared() returns the port it replaces. The destructor needs it, or the shared pointer
    // would be left on a destroyed fake.
    StatusItemRevealTest() { previous = platform::AppPort::setShared(&app); }
    ~StatusItemRevealTest() override { platform::AppPort::setShared(previous); }

    double elapsed() const { return loop.uptime() - start; }

    // Starts a reveal whose callbacks write to the journal. The show callback sets shown to
    // showSucceeds, so the query passed before it reports a refused popover as not shown. Tests
    // also change shown directly to play the user closing the popover.
    void reveal(std::function<std::optional<Rect>(int)> script)
    {
        anchor = std::make_shared<ScriptedAnchor>(std::move(script));
        StatusItemReveal::reveal(
            anchor, [this] { return shown; },
            [this] {
                journal.push_back("show");
                showTimes.push_back(elapsed());
                shown = showSucceeds;
            },
            [this] { journal.push_back("reanchor"); }, [this] { journal.push_back("finish"); },
            [this] { journal.push_back("completion"); });
    }

    platform::VirtualRunLoop loop;
    platform::FakeAppPort app;
    platform::AppPort* previous = nullptr;
    // Must stay below loop: members are initialised in the order of declaration, and this reads
    // the loop's clock.
    double start = loop.uptime();
    std::shared_ptr<ScriptedAnchor> anchor;
    bool shown = false;
    bool showSucceeds = true;
    std::vector<std::string> journal;
    std::vector<double> showTimes;
};

// The completion comes before reveal() returns, with no anchor reading, no activation and no
// finish.
TEST_F(StatusItemRevealTest, alreadyShownCompletesInsideTheCallAndDoesNothingElse)
{
    shown = true;
    reveal([](int) { return frameAt(0); });
    EXPECT_EQ(journal, (std::vector<std::string>{"completion"}));
    loop.advance(10);
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(app.activations, 0);
    EXPECT_EQ(anchor->readings, 0);
}

// Readings come 60 times a second and the first is taken at time 0, so the ninth is reading 8, at
// 8/60 s or about 0.133 s. The clock stops a microsecond before that and then a microsecond after
// it, which pins the moment without depending on exact floating-point sums.
TEST_F(StatusItemRevealTest, aSteadyItemShowsAtTheNinthEqualReadingThenTracksForTwoAndAHalfSeconds)
{
    reveal([](int) { return frameAt(100); });
    EXPECT_EQ(anchor->readings, 1) << "the first reading at once";
    loop.advance(8.0 / 60 - 1e-6);
    EXPECT_TRUE(journal.empty());
    loop.advance(2e-6);
    EXPECT_EQ(journal, (std::vector<std::string>{"show", "completion"}));
    EXPECT_EQ(app.activations, 1);

    // Tracking starts at the show, so the 2.5 s count from there. The finish comes from a tracking
    // step, and the 0.2 s leaves room for that step to fall a little after the limit.
    loop.advance(2.5 - 1e-3);
    EXPECT_EQ(journal.size(), 2u);
    loop.advance(0.2);
    EXPECT_EQ(journal, (std::vector<std::string>{"show", "completion", "finish"})) << "no re-anchor for a steady item";
    loop.advance(10);
    EXPECT_EQ(journal.size(), 3u);
    // No timer may outlive the finish, or the reveal would go on running unseen.
    EXPECT_EQ(loop.activeTimers(), 0u);
}

// The reading that sees the move is itself the first of the new count: reading 5 counts as one and
// reading 13 as nine, which is 13/60 s or about 0.217 s.
TEST_F(StatusItemRevealTest, aMoveRestartsTheCount)
{
    // Five equal readings, a move, then still.
    reveal([](int reading) { return frameAt(reading < 5 ? 10 : 40); });
    loop.advance(1);
    ASSERT_EQ(showTimes.size(), 1u);
    EXPECT_NEAR(showTimes[0], 13.0 / 60, 1e-9) << "nine equal readings after the move (readings 5 to 13)";
}

// Each reading gives a new frame, so nine equal ones cannot occur and only the three-second
// deadline can cause the show. It may come up to one reading late, hence the upper bound of 1/60
// s.
TEST_F(StatusItemRevealTest, anItemMovingUntilTheDeadlineShowsThereWithTheFrameOfThatMoment)
{
    std::optional<Rect> lastRead;
    reveal([&](int reading) { return lastRead = frameAt(reading); });
    loop.advance(2.99);
    EXPECT_TRUE(showTimes.empty());
    loop.advance(0.1);
    ASSERT_EQ(showTimes.size(), 1u);
    EXPECT_GE(showTimes[0], 3.0 - 1e-9);
    EXPECT_LT(showTimes[0], 3.0 + 1.0 / 60);
    const int readingsAtShow = anchor->readings;
    // Three seconds at 60 readings a second is 180. Only a lower bound is checked, because
    // tracking may already have read the anchor again.
    EXPECT_GE(readingsAtShow, 180);
}

// Without a frame there is nothing to show at, so the application is not activated either. The
// completion still comes, while finish does not, since it belongs to a show that was attempted.
TEST_F(StatusItemRevealTest, noAnchorForThreeSecondsGivesUpSilently)
{
    reveal([](int) { return std::nullopt; });
    loop.advance(10);
    EXPECT_EQ(journal, (std::vector<std::string>{"completion"}));
    EXPECT_EQ(app.activations, 0);
}

// Reading 180 falls at 180/60 = 3 s, the deadline itself. A single frame is enough there; nine
// equal readings are not demanded.
TEST_F(StatusItemRevealTest, anAnchorThatOnlyAppearsAtTheDeadlineStillShows)
{
    reveal([](int reading) { return reading >= 180 ? std::optional<Rect>(frameAt(5)) : std::nullopt; });
    loop.advance(4);
    EXPECT_EQ(showTimes.size(), 1u);
}

TEST_F(StatusItemRevealTest, trackingReanchorsOncePerObservedChange)
{
    // Steady until shown (reading 8), then the first tracking step sees the same frame;
    // afterwards it moves at readings 12 and 15 and stays.
    reveal([](int reading) { return frameAt(reading < 12 ? 0 : reading < 15 ? 30 : 60); });
    // Each reading is compared with the one before, not with the frame at the show. Readings 13
    // and 14 also differ from the shown frame, but equal reading 12 and cause no further
    // re-anchor.
    loop.advance(5);
    EXPECT_EQ(journal, (std::vector<std::string>{"show", "completion", "reanchor", "reanchor", "finish"}));
}

// The tracking step asks whether the popover is shown before it reads the anchor, which is why the
// reading count stays put after the close. Finish must come once, and not again when the 2.5 s
// would have run out.
TEST_F(StatusItemRevealTest, aPopoverClosedByTheUserEndsTrackingAtTheNextStep)
{
    reveal([](int) { return frameAt(0); });
    loop.advance(1);
    shown = false;
    const int readings = anchor->readings;
    loop.advance(0.1);
    EXPECT_EQ(journal.back(), "finish");
    loop.advance(5);
    EXPECT_EQ(anchor->readings, readings);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "finish"), 1);
}

// Finish precedes the completion here, the reverse of a successful show, where tracking still lies
// between the two. A caller must not rely on one order.
TEST_F(StatusItemRevealTest, aPopoverThatRefusesToShowFinishesAtOnce)
{
    showSucceeds = false;
    reveal([](int) { return frameAt(0); });
    loop.advance(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"show", "finish", "completion"}));
}

// Runs through all combinations of the flags. The result must be true for bits == 1 alone: the
// first argument is required and each of the others is a veto, alone or combined.
TEST(PopoverPoliciesTest, revealOnlyAfterOnboardingOutsideLoginAndTestRuns)
{
    for (int bits = 0; bits < 8; ++bits) {
        const bool onboarded = bits & 1;
        const bool login = bits & 2;
        const bool uiTest = bits & 4;
        EXPECT_EQ(PopoverRevealPolicy::shouldReveal(onboarded, login, uiTest), bits == 1) << bits;
    }
    for (int bits = 0; bits < 16; ++bits)
        EXPECT_EQ(PopoverFocusDismissPolicy::shouldDismiss(bits & 1, bits & 2, bits & 4, bits & 8), bits == 1) << bits;
}

class PopoverFocusDismissalTest : public ::testing::Test {
protected:
    // The fakes must be in place before a test creates its PopoverFocusDismissal, which registers
    // with the shared ports. That object is a local of the test, so it is gone before the
    // destructor restores the old ports.
    PopoverFocusDismissalTest()
    {
        previousApp = platform::AppPort::setShared(&app);
        previousMonitor = platform::GlobalClickMonitor::setShared(&monitor);
    }
    ~PopoverFocusDismissalTest() override
    {
        platform::GlobalClickMonitor::setShared(previousMonitor);
        platform::AppPort::setShared(previousApp);
    }

    platform::FakeAppPort app;
    platform::FakeGlobalClickMonitor monitor;
    platform::AppPort* previousApp = nullptr;
    platform::GlobalClickMonitor* previousMonitor = nullptr;
    std::shared_ptr<platform::FakePopoverPort> popover = std::make_shared<platform::FakePopoverPort>();
};

TEST_F(PopoverFocusDismissalTest, theClickMonitorLivesOnlyWhileThePopoverIsShown)
{
    PopoverFocusDismissal dismissal(popover);
    EXPECT_EQ(monitor.installed(), 0u);
    popover->show();
    EXPECT_EQ(monitor.installed(), 1u);
    popover->close();
    EXPECT_EQ(monitor.installed(), 0u);

    // With the popover already shown, the first dismissal holds one monitor and the second adds
    // its own. Destroying the second removes only that one.
    popover->show();
    auto early = std::make_unique<PopoverFocusDismissal>(popover);
    EXPECT_EQ(monitor.installed(), 2u) << "a shown popover gets its monitor at once";
    early.reset();
    EXPECT_EQ(monitor.installed(), 1u) << "removed with its owner";
}

// The fake's displayFocus is left unset here, so there is no word from the display on where the
// focus is and each event closes the popover at once.
TEST_F(PopoverFocusDismissalTest, eachFocusEventClosesATransientPopover)
{
    PopoverFocusDismissal dismissal(popover);
    const std::vector<std::pair<std::string, std::function<void()>>> events = {
        {"click elsewhere", [&] { monitor.click(); }},
        {"resign active", [&] { app.resignActive(); }},
        {"another application", [&] { app.activateApplication(777); }},
        {"an application nobody can name", [&] { app.activateApplication(std::nullopt); }},
    };
    for (const auto& [name, event] : events) {
        popover->show();
        event();
        EXPECT_FALSE(popover->isShown()) << name;
    }
    // Four events, four requests: one event must not ask twice.
    EXPECT_EQ(popover->closeRequests, 4);
}

// Three things hold the popover open: the activated process is this application, a modal window is
// up, or the behaviour is applicationDefined. In the last two cases all the triggers are tried,
// the click included.
TEST_F(PopoverFocusDismissalTest, vetoesKeepThePopoverOpen)
{
    PopoverFocusDismissal dismissal(popover);
    popover->show();
    app.activateApplication(app.pid);
    EXPECT_TRUE(popover->isShown()) << "this application's own activation";

    app.modalWindow = true;
    monitor.click();
    app.resignActive();
    app.activateApplication(777);
    EXPECT_TRUE(popover->isShown()) << "a modal window is up";

    app.modalWindow = false;
    popover->currentBehavior = platform::PopoverBehavior::applicationDefined;
    monitor.click();
    app.resignActive();
    app.activateApplication(777);
    EXPECT_TRUE(popover->isShown()) << "held open during a reveal";
    // The veto comes before the request; the popover is not even asked to close.
    EXPECT_EQ(popover->closeRequests, 0);
}

// The popover is closed and shown again at once; the loss of focus from the close is reported
// only now, when the display has already given the focus back, has given it to another window,
// or has not yet given it to the popover that asked for it: then the report is judged when that
// wait ends, given the focus or not.
TEST_F(PopoverFocusDismissalTest, aLossReportedLateClosesOnlyWhenTheFocusIsReallyElsewhere)
{
    PopoverFocusDismissal dismissal(popover);
    platform::CapturingLogSink logs;
    // Where the focus ends up. For back and elsewhere the display knows at once; for comes and
    // neverComes it is still on its way when the event arrives and is settled when the wait ends.
    enum class Focus { back, elsewhere, comes, neverComes };
    struct Case {
        std::string name;
        std::function<void()> event;
        Focus focus;
        bool closes;
        std::vector<std::string> lines;
    };
    // The expected lines are the full log of the category, in order, so a waiting case must log
    // twice: once when the report is put off and once when it is judged.
    const std::vector<Case> cases = {
        {"resign active, focus back", [&] { app.resignActive(); }, Focus::back, false,
         {"popover stays: resign active, display focus ours"}},
        {"resign active, focus elsewhere", [&] { app.resignActive(); }, Focus::elsewhere, true,
         {"popover closes: resign active, display focus elsewhere"}},
        {"resign active, focus on its way and given", [&] { app.resignActive(); }, Focus::comes, false,
         {"popover waits: resign active, display focus on its way",
          "popover stays: resign active, display focus ours"}},
        {"resign active, focus on its way and never given", [&] { app.resignActive(); }, Focus::neverComes, true,
         {"popover waits: resign active, display focus on its way",
          "popover closes: resign active, display focus elsewhere"}},
        {"another application, focus back", [&] { app.activateApplication(777); }, Focus::back, false,
         {"popover stays: application activated (pid 777), display focus ours"}},
        {"another application, focus elsewhere", [&] { app.activateApplication(777); }, Focus::elsewhere, true,
         {"popover closes: application activated (pid 777), display focus elsewhere"}},
        {"another application, focus on its way and given", [&] { app.activateApplication(777); }, Focus::comes,
         false,
         {"popover waits: application activated (pid 777), display focus on its way",
          "popover stays: application activated (pid 777), display focus ours"}},
        {"nobody named, focus back", [&] { app.activateApplication(std::nullopt); }, Focus::back, false,
         {"popover stays: application activated (pid unknown), display focus ours"}},
        {"nobody named, focus elsewhere", [&] { app.activateApplication(std::nullopt); }, Focus::elsewhere, true,
         {"popover closes: application activated (pid unknown), display focus elsewhere"}},
        // A click is no report of the focus: the user turned elsewhere now.
        {"a click elsewhere, focus back", [&] { monitor.click(); }, Focus::back, true,
         {"popover closes: click in another application"}},
        {"a click elsewhere, focus on its way", [&] { monitor.click(); }, Focus::comes, true,
         {"popover closes: click in another application"}},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left behind, so that no case depends on the one before it.
        app.displayFocus.reset();
        popover->focusOnItsWay = false;
        app.becomeActive();
        popover->show();
        popover->performClose();
        popover->show();
        const bool waits = c.focus == Focus::comes || c.focus == Focus::neverComes;
        // False for the waiting cases too: the popover does not have the focus yet, and only
        // focusOnItsWay tells them from focus that is elsewhere.
        app.displayFocus = c.focus == Focus::back;
        popover->focusOnItsWay = waits;
        // Discards whatever the show, close and show above logged, leaving only the lines of the
        // event.
        logs.clear();
        c.event();
        // Goes by the expected log, not by waits: a click with the focus on its way sets waits as
        // well, but must close the popover without waiting.
        if (c.lines.front().rfind("popover waits", 0) == 0) {
            EXPECT_TRUE(popover->isShown()) << c.name << ": judged before the wait ended";
            app.displayFocus = c.focus == Focus::comes;
        }
        // Called for each case. Where nothing was put off, the end of the wait must change neither
        // the popover nor the log.
        popover->endFocusWait();
        EXPECT_EQ(!popover->isShown(), c.closes) << c.name;
        EXPECT_EQ(logs.messages("Popover"), c.lines) << c.name;
        popover->close();
    }
}

// A report kept for the end of the wait goes with the popover: shown again, it starts afresh.
TEST_F(PopoverFocusDismissalTest, aReportKeptForTheWaitGoesWhenThePopoverCloses)
{
    PopoverFocusDismissal dismissal(popover);
    app.becomeActive();
    popover->show();
    popover->focusOnItsWay = true;
    app.displayFocus = false;
    app.resignActive();
    ASSERT_TRUE(popover->isShown());
    // Closing has to discard the report kept from resignActive(). The display focus stays false,
    // so a report that survived would be judged as focus elsewhere at endFocusWait() and close the
    // second showing.
    popover->close();
    popover->show();
    popover->focusOnItsWay = true;
    popover->endFocusWait();
    EXPECT_TRUE(popover->isShown()) << "a report of the earlier showing closed it";
}

// Installing a click monitor can fail. That must not disturb the other triggers, and the failure
// is not remembered: two shows make two attempts.
TEST_F(PopoverFocusDismissalTest, withoutAMonitorTokenTheOtherTriggersStillWork)
{
    monitor.givesTokens = false;
    PopoverFocusDismissal dismissal(popover);
    popover->show();
    EXPECT_FALSE(dismissal.hasClickMonitor());
    app.resignActive();
    EXPECT_FALSE(popover->isShown());
    popover->show();
    EXPECT_EQ(monitor.adds, 2) << "each show tries again";
}

// Destruction must remove the observers of both application events and let go of the popover too:
// showing it afterwards sets nothing up again, and a loss of activation leaves it open.
TEST_F(PopoverFocusDismissalTest, goneItListensToNothing)
{
    auto dismissal = std::make_unique<PopoverFocusDismissal>(popover);
    dismissal.reset();
    EXPECT_EQ(app.resignObservers(), 0u);
    EXPECT_EQ(app.activationObservers(), 0u);
    popover->show();
    app.resignActive();
    EXPECT_TRUE(popover->isShown());
}

} // namespace
