/*
 * Drives the settings window through its presenter and checks the sidebar, the pane shown and the
 * rebuild on a change of language. A tab is chosen either by the presenter or by a click on a row,
 * and both must end in the same selected tab and the same single pane. Creation, rebuilding and
 * closing are checked after rig.settle(), which runs the queued work and the deferred deletes. The
 * fixture swaps the shared app port for a fake for the length of each test.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHoverEvent>
#include <QStackedWidget>
#include <QTest>

#include "WindowsRig.h"
#include "platform/appkit/FakeAppPort.h"
#include "platform/appkit/RecordingUrlOpener.h"
#include "platform/foundation/Bundle.h"
#include "services/ActivationPolicyCoordinator.h"
#include "services/LegalLinks.h"
#include "tests/support/qt/Localized.h"
#include "tests/support/qt/SpinUntil.h"
#include "windows/SettingsWindowPresenter.h"
#include "windows/views/SettingsRootView.h"
#include "windows/views/SettingsSidebar.h"
#include "windows/views/SettingsWindow.h"

namespace nulva {
namespace {

using test::L;

// Sends the hover straight to the widget, so no real pointer has to move. sendEvent returns only
// after the widget has handled it, which lets the event live on the stack. Entering gives (-1,
// -1), a point outside, as the old position.
void hover(QWidget* widget, bool enter)
{
    QHoverEvent event(enter ? QEvent::HoverEnter : QEvent::HoverLeave, QPointF(4, 4), QPointF(4, 4),
                      enter ? QPointF(-1, -1) : QPointF(4, 4));
    QApplication::sendEvent(widget, &event);
}

// Holds the presenter and all it leans on. Members are destroyed in reverse order, so the
// presenter, declared last, goes before the policy, the fake port and the rig it refers to.
class SettingsWindowViewTest : public ::testing::Test {
protected:
    // The presenter member is already built when this body runs, but no window is shown before the
    // fake port is in place. setShared hands back the port it replaces.
    SettingsWindowViewTest() { previous = platform::AppPort::setShared(&app); }
    ~SettingsWindowViewTest() override
    {
        // The window is closed and its deferred deletes are run while the rig and the fake port
        // still stand; only then does the former port return.
        presenter.closeWindow();
        rig.settle();
        platform::AppPort::setShared(previous);
    }

    SettingsWindowView* view() const
    {
        // The presenter is not asked for its window; it is looked up among the application's
        // top-level widgets. Hidden ones are passed over, so a window that is closed but not yet
        // deleted does not count. The result is null when none is open.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* settings = qobject_cast<SettingsWindowView*>(widget); settings && settings->isVisible())
                return settings;
        }
        return nullptr;
    }
    SettingsRootView* root() const { return view() ? view()->rootView() : nullptr; }

    test::WindowsRig rig;
    platform::FakeAppPort app;
    platform::AppPort* previous = nullptr;
    ravozozerir::ActivationPolicyCoordinator policy;
    // The services are fetched through the lambda when the maker calls it, not while the fixture
    // is being built.
    SettingsWindowPresenter presenter{rig.shell, settingsWindowMaker([this] { return rig.services(); }, rig.shell, {}),
                                      &policy};
};

TEST_F(SettingsWindowViewTest, TheSidebarAndThePresenterChooseThePane)
{
    presenter.show(SettingsTab::about);
    rig.settle();
    SettingsWindowView* window = view();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), L("settings.window.title"));
    EXPECT_EQ(window->minimumSize(), QSize(680, 460));
    EXPECT_EQ(window->size(), QSize(900, 600));
    ASSERT_TRUE(root());
    EXPECT_EQ(root()->currentPane()->objectName(), "settings.pane.about");
    EXPECT_EQ(root()->detail()->count(), 1) << "only the shown pane exists";

    SettingsSidebar* sidebar = root()->sidebar();
    EXPECT_EQ(sidebar->width(), 196);
    std::vector<QString> names;
    for (SettingsTab tab : allSettingsTabs)
        names.push_back(sidebar->row(tab)->objectName());
    EXPECT_EQ(names, (std::vector<QString>{"settings.sidebar.general", "settings.sidebar.posture", "settings.sidebar.veil",
                                           "settings.sidebar.exercises", "settings.sidebar.permissions",
                                           "settings.sidebar.about"}));
    EXPECT_TRUE(sidebar->row(SettingsTab::about)->isSelected());

    QTest::mouseClick(sidebar->row(SettingsTab::permissions), Qt::LeftButton);
    rig.settle();
    EXPECT_EQ(presenter.router().selectedTab().value(), SettingsTab::permissions);
    EXPECT_EQ(root()->currentPane()->objectName(), "settings.pane.permissions");
    EXPECT_FALSE(sidebar->row(SettingsTab::about)->isSelected());
    SidebarRow* permissions = sidebar->row(SettingsTab::permissions);
    // fillRect is in the row's own coordinates; adding the row's position makes it comparable with
    // the sidebar's selectionRect.
    const QRectF target = permissions->fillRect().translated(permissions->pos());
    EXPECT_TRUE(test::spinUntil([&] { return sidebar->selectionRect() == target; })) << "the fill comes to rest on the row";

    // From outside, the open window changes tab without being built again.
    presenter.show(SettingsTab::about);
    rig.settle();
    // The same pointer as before shows that the window was kept and not replaced.
    EXPECT_EQ(view(), window);
    EXPECT_EQ(root()->currentPane()->objectName(), "settings.pane.about");
    // Showing twice still counts once, so the single close below brings the count back to 0.
    EXPECT_EQ(policy.refCount(), 1);

    QTest::keyClick(window, Qt::Key_Escape);
    rig.settle();
    EXPECT_FALSE(presenter.hasWindow()) << "Escape closes like the close button";
    EXPECT_EQ(policy.refCount(), 0);
}

TEST_F(SettingsWindowViewTest, OnlyUnselectedRowsAnswerTheHover)
{
    presenter.show(SettingsTab::general);
    rig.settle();
    SettingsSidebar* sidebar = root()->sidebar();
    SidebarRow* selected = sidebar->row(SettingsTab::general);
    SidebarRow* other = sidebar->row(SettingsTab::veil);
    // Both rows are hovered, and the selected one does record it. Qt sets WA_SetCursor when a
    // widget is given a cursor of its own, so its absence shows that the row took none.
    hover(selected, true);
    hover(other, true);
    EXPECT_TRUE(selected->isHovering());
    EXPECT_FALSE(selected->testAttribute(Qt::WA_SetCursor)) << "the selected row keeps the arrow";
    EXPECT_EQ(other->cursor().shape(), Qt::PointingHandCursor);

    // The click swaps the roles of the two rows. No new hover is sent to either, so both cursors
    // must follow the selection alone.
    QTest::mouseClick(other, Qt::LeftButton);
    rig.settle();
    EXPECT_FALSE(other->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(selected->cursor().shape(), Qt::PointingHandCursor);

    SidebarTipRow* tip = sidebar->tipRow();
    EXPECT_EQ(tip->objectName(), "settings.sidebar.tip");
    EXPECT_EQ(tip->toolTip().toStdString(), ravozozerir::LegalLinks::tipJar());
    EXPECT_EQ(tip->focusPolicy(), Qt::NoFocus);
    platform::RecordingUrlOpener opener;
    // The recording opener stands in only for the click, so no browser is started, and it is taken
    // out again before the checks.
    platform::UrlOpener* previousOpener = platform::UrlOpener::setShared(&opener);
    QTest::mouseClick(tip, Qt::LeftButton);
    platform::UrlOpener::setShared(previousOpener);
    EXPECT_EQ(opener.opened, std::vector<std::string>{ravozozerir::LegalLinks::tipJar()});
}

TEST_F(SettingsWindowViewTest, ANewInterfaceLanguageRebuildsTheContentOnTheSameTab)
{
    presenter.show(SettingsTab::permissions);
    rig.settle();
    // A QPointer becomes null when its widget is destroyed, so it can tell that the old content is
    // really gone and not merely hidden.
    QPointer<QWidget> before = root();
    rig.shell.changeLanguage("de");
    rig.settle();
    EXPECT_TRUE(before.isNull());
    ASSERT_TRUE(root());
    EXPECT_EQ(root()->currentTab(), SettingsTab::permissions) << "the router keeps the tab";
    // The expected text is looked up in German by name, so it does not depend on the language in
    // force.
    EXPECT_EQ(root()->sidebar()->row(SettingsTab::general)->text().toStdString(),
              platform::Bundle::main().localizedString("settings.tab.general", "de"));
    EXPECT_EQ(view()->windowTitle().toStdString(),
              platform::Bundle::main().localizedString("settings.window.title", "de"));
    // Goes back to English and runs the work this queues while the window is still open.
    rig.shell.changeLanguage("en");
    rig.settle();
}

} // namespace
} // namespace nulva
