/*
 * Tests which screen a window is placed on, where it lands there, and how open windows hold the
 * application's activation policy. Fake screen, application and window ports stand in for the
 * desktop: a test sets frames, mouse and screens, calls the placement functions and reads back the
 * recorded moves. The screen and application ports are shared globals, so the fixture swaps them
 * in and restores them afterwards. Centring also watches for a resize for one second, which the
 * virtual run loop lets a test step through.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/appkit/FakeAppPort.h"
#include "platform/appkit/FakeScreenPort.h"
#include "platform/appkit/FakeWindowPort.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "services/ActivationPolicyCoordinator.h"
#include "services/WindowPlacement.h"

namespace {

using namespace ravozozerir;
using platform::ActivationPolicy;
using platform::FakeWindowPort;
using platform::Point;
using platform::Rect;
using platform::ScreenInfo;
using platform::Size;

// Two screens side by side sharing the edge x = 1920; A has a 32-pixel panel on top.
const ScreenInfo screenA{{0, 0, 1920, 1080}, {0, 32, 1920, 1048}};
// B ends at y = 1024 and A at 1080, so a point right of A and below 1024 lies on neither screen. B
// has no panel: its visible frame is the whole screen.
const ScreenInfo screenB{{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}};

class WindowPlacementTest : public ::testing::Test {
protected:
    WindowPlacementTest()
    {
        screens.list = {screenA, screenB};
        screens.mainIndex = 0;
        previousScreens = platform::ScreenPort::setShared(&screens);
        previousApp = platform::AppPort::setShared(&app);
        window->currentFrame = {0, 0, 600, 400};
    }
    // Runs before the members are destroyed, so the shared pointers never refer to dead fakes. The
    // previous ports go back in reverse order of the swap.
    ~WindowPlacementTest() override
    {
        platform::AppPort::setShared(previousApp);
        platform::ScreenPort::setShared(previousScreens);
    }

    static std::shared_ptr<FakeWindowPort> windowOn(const ScreenInfo& screen)
    {
        auto other = std::make_shared<FakeWindowPort>();
        other->onScreen = screen;
        return other;
    }

    platform::VirtualRunLoop loop;
    platform::FakeScreenPort screens;
    platform::FakeAppPort app;
    platform::ScreenPort* previousScreens = nullptr;
    platform::AppPort* previousApp = nullptr;
    std::shared_ptr<FakeWindowPort> window = std::make_shared<FakeWindowPort>();
};

TEST_F(WindowPlacementTest, preferredScreenTakesTheFirstRuleThatGivesOne)
{
    screens.mouse = {100, 100};
    app.key = windowOn(screenB);
    EXPECT_EQ(WindowPlacement::preferredScreen(*window), screenB) << "the key window's screen over the mouse";

    // The window being placed is now the key window and the mouse is still on A. Only the main
    // window points to B, so this also proves that the main window ranks above the mouse.
    app.key = window;
    window->onScreen = screenA;
    app.main = windowOn(screenB);
    EXPECT_EQ(WindowPlacement::preferredScreen(*window), screenB) << "itself as key is skipped";

    app.main = std::make_shared<FakeWindowPort>();
    screens.mouse = {2000, 10};
    EXPECT_EQ(WindowPlacement::preferredScreen(*window), screenB) << "a main window on no screen: the mouse";

    // This point is on neither screen, which leaves the main screen, index 0, to decide.
    screens.mouse = {-50, -50};
    EXPECT_EQ(WindowPlacement::preferredScreen(*window), screenA) << "the main screen";
    screens.mainIndex.reset();
    // With no main screen the list order decides, so B is put first to tell this rule from the one
    // before.
    screens.list = {screenB, screenA};
    EXPECT_EQ(WindowPlacement::preferredScreen(*window), screenB) << "the first screen";
    screens.list.clear();
    EXPECT_EQ(WindowPlacement::preferredScreen(*window), std::nullopt);
}

TEST_F(WindowPlacementTest, theMouseOnASharedEdgeBelongsToTheFirstScreenInOrder)
{
    // Without a main screen that fallback cannot supply the answer.
    screens.mainIndex.reset();
    // x = 1920 is A's right edge and B's left edge, and both count as inside. The three points are
    // a middle one and B's two left corners, with y = 1024 on B's bottom edge.
    for (const Point mouse : {Point{1920, 500}, Point{1920, 0}, Point{1920, 1024}}) {
        screens.mouse = mouse;
        screens.list = {screenA, screenB};
        EXPECT_EQ(WindowPlacement::activeScreen(), screenA) << mouse.x << "," << mouse.y;
        screens.list = {screenB, screenA};
        EXPECT_EQ(WindowPlacement::activeScreen(), screenB) << mouse.x << "," << mouse.y;
    }
    screens.list = {screenA, screenB};
    screens.mouse = {1920, 1080};
    EXPECT_EQ(WindowPlacement::activeScreen(), screenA) << "A's bottom corner, below B";
}

TEST_F(WindowPlacementTest, dominantScreenHoldsMostOfTheWindowAndTiesGoToTheEarlierScreen)
{
    // The window spans x from 1620 to 2220 and A ends at 1920, so 300 pixels lie on each side. One
    // pixel further right makes it 299 to 301 and B wins.
    window->currentFrame = {1620, 100, 600, 400};
    EXPECT_EQ(WindowPlacement::dominantScreen(*window), screenA) << "300 x 400 on each: a tie";
    window->currentFrame = {1621, 100, 600, 400};
    EXPECT_EQ(WindowPlacement::dominantScreen(*window), screenB);
    window->currentFrame = {5000, 5000, 600, 400};
    window->onScreen = screenB;
    EXPECT_EQ(WindowPlacement::dominantScreen(*window), screenB) << "on no screen: its own";
}

TEST_F(WindowPlacementTest, centringIsInTheVisibleFrameAndUnrounded)
{
    // The odd size forces halves: x = (1920 - 601) / 2 = 659.5 and y = 32 + (1048 - 401) / 2 =
    // 355.5. The 32 is the panel that the visible frame leaves out.
    window->currentFrame = {0, 0, 601, 401};
    screens.mouse = {100, 100};
    WindowPlacement::centerOnPreferredScreen(window);
    ASSERT_EQ(window->origins.size(), 1u);
    EXPECT_EQ(window->origins.back(), (Point{659.5, 355.5}));
}

TEST_F(WindowPlacementTest, aResizeWithinTheFirstSecondRecentresOnceIntoTheSameTarget)
{
    screens.mouse = {100, 100};
    // The current frame is still 600 x 400. Centring has to use the pending size: x = (1920 - 800)
    // / 2 = 560 and y = 32 + (1048 - 500) / 2 = 306.
    window->pendingLayoutSize = Size{800, 500};
    WindowPlacement::centerOnPreferredScreen(window);
    EXPECT_EQ(window->origins.back(), (Point{560, 306})) << "centred with the laid-out size";

    // The mouse is now on B, so choosing the screen anew at the resize would move the window
    // there. It stays on A, with y = 32 + (1048 - 700) / 2 = 206.
    screens.mouse = {2500, 500};
    loop.advance(0.3);
    window->resize({800, 700});
    EXPECT_EQ(window->origins.back(), (Point{560, 206})) << "same screen as before, new size";
    window->resize({900, 700});
    EXPECT_EQ(window->origins.size(), 2u) << "once only";
    EXPECT_EQ(window->resizeObservers(), 0u);
}

TEST_F(WindowPlacementTest, aResizeAfterTheFirstSecondMovesNothing)
{
    screens.mouse = {100, 100};
    WindowPlacement::centerOnPreferredScreen(window);
    loop.advance(1.5);
    // The watch ends with its time limit even if no resize came, so a later resize by the user
    // does not make the window jump.
    EXPECT_EQ(window->resizeObservers(), 0u);
    window->resize({800, 600});
    EXPECT_EQ(window->origins.size(), 1u);
}

TEST_F(WindowPlacementTest, withoutScreensThePlatformCentresBothTimes)
{
    screens.list.clear();
    screens.mainIndex.reset();
    WindowPlacement::centerOnPreferredScreen(window);
    // Falls within the first second, so the centring is repeated, again by the platform because
    // there is still no screen to compute from.
    window->resize({700, 500});
    EXPECT_EQ(window->platformCentres, 2);
    EXPECT_TRUE(window->origins.empty());
    WindowPlacement::recenterOnPreferredScreen(*window);
    EXPECT_EQ(window->platformCentres, 2) << "re-centring does nothing without a screen";
}

TEST_F(WindowPlacementTest, aWindowGoneBeforeItsResizeOnlyLosesItsRegistration)
{
    screens.mouse = {100, 100};
    WindowPlacement::centerOnPreferredScreen(window);
    // Drops the test's reference while the one-second watch is still pending. Its timer must run
    // out without the window and leave nothing on the loop.
    window.reset();
    loop.advance(2);
    EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(WindowPlacementTest, restoredFramesStayOnThePreferredScreenOrMoveThereWithTheirSize)
{
    screens.mouse = {100, 100};
    window->savedFrames["NulvaSettings"] = {100, 120, 700, 500};
    // The 900 x 600 is only a default, unused here because a saved frame exists.
    WindowPlacement::restoreFrameOrCenter(window, "NulvaSettings", {900, 600});
    EXPECT_EQ(window->autosaveName, "NulvaSettings");
    EXPECT_EQ(window->frame(), (Rect{100, 120, 700, 500})) << "on the preferred screen: left where saved";

    // This frame lies on B while the mouse prefers A. The window is centred on A with its saved
    // size: x = (1920 - 700) / 2 = 610, y = 32 + (1048 - 500) / 2 = 306.
    window->savedFrames["NulvaSettings"] = {2000, 100, 700, 500};
    WindowPlacement::restoreFrameOrCenter(window, "NulvaSettings", {900, 600});
    EXPECT_EQ(window->frame(), (Rect{610, 306, 700, 500})) << "moved, restored size kept";
}

TEST_F(WindowPlacementTest, withoutASavedFrameTheDefaultSizeIsCentred)
{
    screens.mouse = {2500, 500};
    WindowPlacement::restoreFrameOrCenter(window, "NulvaSettings", {900, 600});
    // Centred on B: x = 1920 + (1280 - 900) / 2 = 2110 and y = (1024 - 600) / 2 = 212.
    EXPECT_EQ(window->frame(), (Rect{2110, 212, 900, 600}));
}

TEST_F(WindowPlacementTest, recentringMovesOnlyAWindowOffThePreferredScreen)
{
    screens.mouse = {100, 100};
    // The top edge at 10 lies under the panel, yet the window is not moved: being on the preferred
    // screen is enough.
    window->currentFrame = {10, 10, 600, 400};
    WindowPlacement::recenterOnPreferredScreen(*window);
    EXPECT_TRUE(window->origins.empty());
    window->currentFrame = {2000, 10, 600, 400};
    WindowPlacement::recenterOnPreferredScreen(*window);
    EXPECT_EQ(window->origins.back(), (Point{660, 356}));
}

TEST_F(WindowPlacementTest, bringingForwardActivatesAndOrderingFrontAsksForAttentionWhenInactive)
{
    WindowPlacement::bringToFront(*window);
    EXPECT_EQ(app.activations, 1);
    EXPECT_EQ(window->madeKey, 1);

    // The fake only counts the activation above and stays inactive until becomeActive, so this
    // call takes the inactive path: order front and ask for attention, without making the window
    // key.
    WindowPlacement::orderFrontOrRequestAttention(*window);
    EXPECT_EQ(window->orderedFront, 1);
    EXPECT_EQ(app.attentionRequests, 1);
    app.becomeActive();
    WindowPlacement::orderFrontOrRequestAttention(*window);
    EXPECT_EQ(window->madeKey, 2);
    EXPECT_EQ(app.attentionRequests, 1);
}

TEST_F(WindowPlacementTest, theCoordinatorKeepsTheApplicationRegularWhileWindowsAreOpen)
{
    app.startWithPolicy(ActivationPolicy::accessory);
    ActivationPolicyCoordinator coordinator;
    coordinator.acquire();
    // Only the first acquire saves the old policy and switches to regular. The second just raises
    // the count, so one release must not switch back.
    coordinator.acquire();
    coordinator.release();
    EXPECT_EQ(app.activationPolicy(), ActivationPolicy::regular);
    coordinator.release();
    EXPECT_EQ(app.activationPolicy(), ActivationPolicy::accessory);
    // One release too many: the count stays at 0 and no further policy change is recorded.
    coordinator.release();
    EXPECT_EQ(coordinator.refCount(), 0);
    EXPECT_EQ(app.policyChanges, (std::vector<ActivationPolicy>{ActivationPolicy::regular, ActivationPolicy::accessory}));

    coordinator.acquire();
    // Changes the policy from outside while a hold is active. The last release restores what was
    // saved at the acquire, accessory, and not the value it finds.
    app.setActivationPolicy(ActivationPolicy::prohibited);
    coordinator.release();
    EXPECT_EQ(app.activationPolicy(), ActivationPolicy::accessory) << "a change made meanwhile is overwritten";

    // A window's hold as a token: the policy goes back when the last one ends.
    {
        platform::Hold settings = coordinator.hold();
        platform::Hold onboarding = coordinator.hold();
        // Ends one hold early; the other still keeps the policy regular until its destructor runs
        // at the end of the block.
        settings.release();
        EXPECT_EQ(app.activationPolicy(), ActivationPolicy::regular);
    }
    EXPECT_EQ(app.activationPolicy(), ActivationPolicy::accessory);
    EXPECT_EQ(coordinator.refCount(), 0);
}

TEST_F(WindowPlacementTest, anApplicationAlreadyRegularIsNeverSwitched)
{
    app.startWithPolicy(ActivationPolicy::regular);
    ActivationPolicyCoordinator coordinator;
    coordinator.acquire();
    coordinator.release();
    // With nothing to switch there is nothing to restore, so no prior policy is kept and the
    // release leaves the application regular.
    EXPECT_TRUE(app.policyChanges.empty());
    EXPECT_EQ(coordinator.priorPolicy(), std::nullopt);
}

} // namespace
