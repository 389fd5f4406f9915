/*
 * Checks how the settings window presenter opens, retitles and closes its window, with the
 * application port, the shell and the window itself replaced by fakes. The fixture hands the
 * presenter a factory that goes through make, which counts builds and notes the tab selected at
 * that moment. Tests then drive show, closeWindow and changeLanguage, and read the outcome from
 * the shell's journal, the coordinator's reference count and FakeSettingsWindow::last.
 */
#include <gtest/gtest.h>

#include "WindowsFakes.h"
#include "platform/appkit/FakeAppPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "services/ActivationPolicyCoordinator.h"
#include "windows/SettingsWindowPresenter.h"

namespace nulva {
namespace {

using test::FakeSettingsWindow;

class SettingsWindowPresenterTest : public ::testing::Test {
protected:
    // Members are built before this body runs and destroyed after the destructor's body, so the
    // fake port is shared only in between. The former port is put back because the shared port
    // outlives one test.
    SettingsWindowPresenterTest() { previous = platform::AppPort::setShared(&app); }
    ~SettingsWindowPresenterTest() override { platform::AppPort::setShared(previous); }

    // tabAtBuild starts as general, so a test that shows another tab can tell whether the router
    // was updated before this factory ran.
    std::unique_ptr<SettingsWindowing> make(SettingsRouter& router, std::function<void()> willClose)
    {
        ++windowsMade;
        tabAtBuild = router.selectedTab().value();
        return std::make_unique<FakeSettingsWindow>(std::move(willClose));
    }

    // Looked up at each call, so the expected text follows the language the main bundle has at
    // that moment.
    std::string title() const { return platform::Bundle::main().localizedString("settings.window.title"); }

    platform::VirtualRunLoop loop;
    platform::FakeAppPort app;
    platform::AppPort* previous = nullptr;
    ravozozerir::ActivationPolicyCoordinator policy;
    test::ScriptedShell shell;
    int windowsMade = 0;
    SettingsTab tabAtBuild = SettingsTab::general;
    // Declared last, hence destroyed first, while the shell, the policy and the members that make
    // writes to still exist.
    SettingsWindowPresenter presenter{
        shell, [this](SettingsRouter& router, std::function<void()> willClose) { return make(router, std::move(willClose)); },
        &policy};
};

TEST_F(SettingsWindowPresenterTest, ShowBuildsOnceAndHoldsThePolicyOncePerOpening)
{
    presenter.show(SettingsTab::posture);
    ASSERT_TRUE(presenter.hasWindow());
    EXPECT_EQ(windowsMade, 1);
    EXPECT_EQ(tabAtBuild, SettingsTab::posture) << "the tab is selected before the window is built";
    EXPECT_EQ(policy.refCount(), 1);
    EXPECT_EQ(app.activationPolicy(), platform::ActivationPolicy::regular);
    // The presenter owns the window and last is a plain pointer to it, so window must not be read
    // once closeWindow has run.
    FakeSettingsWindow* window = FakeSettingsWindow::last;
    ASSERT_TRUE(window);
    EXPECT_EQ(window->titles, std::vector<std::string>{title()});
    EXPECT_EQ(window->frame->autosaveName, "NulvaSettings");
    EXPECT_EQ(window->frame->currentFrame.width, 900);
    EXPECT_EQ(window->frame->currentFrame.height, 600);
    EXPECT_GE(window->frame->madeKey, 1);
    EXPECT_TRUE(presenter.observesLanguage());
    EXPECT_EQ(presenter.appliedLanguage(), "en");

    // A second show only selects and brings the window forward.
    const int fronted = window->frame->madeKey;
    presenter.show(SettingsTab::about);
    EXPECT_EQ(windowsMade, 1);
    EXPECT_EQ(presenter.router().selectedTab().value(), SettingsTab::about);
    EXPECT_EQ(policy.refCount(), 1);
    EXPECT_GT(window->frame->madeKey, fronted);
    EXPECT_EQ(shell.journal, (std::vector<std::string>{"closePopover", "closePopover"}));

    // Closing lets go of everything but the router.
    presenter.closeWindow();
    EXPECT_FALSE(presenter.hasWindow());
    EXPECT_EQ(policy.refCount(), 0);
    EXPECT_EQ(app.activationPolicy(), platform::ActivationPolicy::accessory);
    EXPECT_FALSE(presenter.observesLanguage());
    EXPECT_EQ(shell.languageObservers(), 0u);
    EXPECT_EQ(presenter.router().selectedTab().value(), SettingsTab::about);

    // Over both openings the count goes 0, 1, 0, 1, 0; the extra closeWindow finds no window and
    // must not release again.
    presenter.show(SettingsTab::general);
    EXPECT_EQ(windowsMade, 2);
    EXPECT_EQ(policy.refCount(), 1);
    presenter.closeWindow();
    presenter.closeWindow();
    EXPECT_EQ(policy.refCount(), 0) << "one release per opening";
}

TEST_F(SettingsWindowPresenterTest, BeforeOnboardingNothingHappensNotEvenTheTab)
{
    // About is requested but general stays selected, so permission has to be checked before the
    // router is touched.
    shell.allowed = false;
    presenter.show(SettingsTab::about);
    EXPECT_FALSE(presenter.hasWindow());
    EXPECT_EQ(windowsMade, 0);
    EXPECT_EQ(presenter.router().selectedTab().value(), SettingsTab::general);
    EXPECT_EQ(policy.refCount(), 0);
    EXPECT_TRUE(shell.journal.empty()) << "the popover stays as it is";
}

TEST_F(SettingsWindowPresenterTest, RetitlesOnlyWhenTheStoredLanguageReallyChanged)
{
    // No observer is registered yet, so only stored changes; the later show picks up de from
    // there.
    shell.changeLanguage("de");
    EXPECT_FALSE(presenter.hasWindow()) << "a change while closed does nothing";

    presenter.show(SettingsTab::general);
    FakeSettingsWindow* window = FakeSettingsWindow::last;
    ASSERT_EQ(window->titles.size(), 1u);
    EXPECT_EQ(presenter.appliedLanguage(), "de");

    // changeLanguage calls its observers without comparing codes, so the presenter itself has to
    // notice that de is already applied.
    shell.changeLanguage("de");
    EXPECT_EQ(window->titles.size(), 1u) << "the same language again";

    shell.changeLanguage("ja");
    ASSERT_EQ(window->titles.size(), 2u);
    EXPECT_EQ(presenter.appliedLanguage(), "ja");

    presenter.closeWindow();
    shell.changeLanguage("fr");
    EXPECT_EQ(presenter.appliedLanguage(), "ja") << "no observer is left behind";
}

TEST_F(SettingsWindowPresenterTest, ASavedFrameIsRestoredInsteadOfTheDefaultSize)
{
    // The window finds a frame under the autosave name.
    SettingsWindowPresenter other(
        shell,
        [](SettingsRouter&, std::function<void()> willClose) {
            auto window = std::make_unique<FakeSettingsWindow>(std::move(willClose));
            // Seeded inside the factory, so the frame is there before the presenter receives the
            // window. The width ends at 700, not the default 900.
            window->frame->savedFrames["NulvaSettings"] = {10, 20, 700, 500};
            return window;
        },
        &policy);
    other.show(SettingsTab::general);
    EXPECT_EQ(FakeSettingsWindow::last->frame->currentFrame.width, 700);
    EXPECT_EQ(FakeSettingsWindow::last->frame->currentFrame.x, 10);
}

} // namespace
} // namespace nulva
