// The settings window on a real display over the program's own services and stores in
// scratch folders: every control of every pane is clicked, then a fresh process builds the
// services again from the same folders and finds each value as it was set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "SettingsWindowFixture.h"
#include "WindowsBackends.h"
#include "app/AppPreferences.h"
#include "app/AppWindowServices.h"
#include "app/LoginItemService.h"
#include "app/NulvaEnvironment.h"
#include "app/UILanguage.h"
#include "nudges/views/VeilSpeedSection.h"
#include "platform/appkit/RecordingUrlOpener.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Xdg.h"
#include "posture/CalibrationStore.h"
#include "posture/HistoryStore.h"
#include "posture/PostureSettings.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/qt/SpinUntil.h"
#include "ui/theme/NulvaCard.h"
#include "ui/theme/NulvaDropdown.h"
#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/NulvaTertiaryButton.h"
#include "windows/InstalledApplications.h"
#include "windows/SettingsWindowPresenter.h"
#include "windows/views/GeneralPane.h"
#include "windows/views/PosturePane.h"
#include "windows/views/QuietSection.h"
#include "windows/views/SettingsRootView.h"
#include "windows/views/SettingsSidebar.h"
#include "windows/views/SettingsSlider.h"
#include "windows/views/SettingsWindow.h"
#include "windows/views/SoundSection.h"
#include "windows/views/VeilPane.h"

namespace nulva {
namespace {

namespace fs = std::filesystem;

// Set for the child process alone; its presence picks which of the two tests runs and which skips.
constexpr const char* checkVariable = "NULVA_SETTINGS_CHECK";

fs::path historyFolder()
{
    return platform::xdg::applicationSupport() / "Nulva" / "History";
}

// Records a failure for a missing child but does not stop the test, and returns null, so callers
// that use the result must be sure of it or assert it.
template<class T>
T* find(QWidget* root, const char* name)
{
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no " << name;
    return found;
}

// Triggers the menu's action directly, without opening the menu; the index counts its actions from
// 0.
void choose(NulvaDropdown* dropdown, int index)
{
    ASSERT_TRUE(dropdown);
    dropdown->menu()->actions().at(index)->trigger();
}

// Presses, moves by way of the midpoint and releases, all at half height: from 150 to 40 the moves
// are to 95 and then 40. The end may lie outside the slider, which is how the tests reach its
// limits.
void drag(SettingsSlider* slider, int from, int to)
{
    ASSERT_TRUE(slider);
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(from, y));
    QTest::mouseMove(slider, QPoint((from + to) / 2, y));
    QTest::mouseMove(slider, QPoint(to, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(to, y));
}

// Insists that the button is visible and enabled first, so a click that a user could not make is a
// failure and not a silent nothing.
void clickButton(QWidget* root, const char* name)
{
    auto* button = find<QAbstractButton>(root, name);
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Gives the event loop 50 ms to carry out what a click has queued, such as building or removing a
// dialog.
void settle()
{
    test::spinFor(std::chrono::milliseconds(50));
}

// Runs the history store for the life of each test and reaches panes as a user does, through the
// sidebar.
class SettingsEndToEnd : public test::SettingsWindowFixture {
protected:
    SettingsEndToEnd() { environment->history().start(); }
    ~SettingsEndToEnd() override
    {
        // The window closes and its pending events run before the history it uses is stopped.
        presenter.closeWindow();
        settle();
        environment->history().stop();
    }

    // The pane of the current tab, or null without a window. A pointer taken before a tab or
    // language change should not be used after it, so tests ask again.
    QWidget* pane() const { return view() ? view()->rootView()->currentPane() : nullptr; }
    void open(SettingsTab tab)
    {
        QTest::mouseClick(view()->rootView()->sidebar()->row(tab), Qt::LeftButton);
        settle();
        ASSERT_EQ(view()->rootView()->currentTab(), tab);
    }
};

TEST_F(SettingsEndToEnd, EveryControlOfEveryPaneThenAFreshProcessFindsItAll)
{
    if (std::getenv(checkVariable))
        GTEST_SKIP() << "the check process";
    // Two call applications to add, one of them also removed again.
    const fs::path applications = platform::xdg::dataHome() / "applications";
    // The entries are written before the settings window opens, so they are there when the
    // installed applications are listed for the chooser.
    fs::create_directories(applications);
    // The stream is a temporary, so the file is flushed and closed by the end of the statement.
    std::ofstream(applications / "org.example.Meet.desktop") << "[Desktop Entry]\nType=Application\nName=Meet\n";
    std::ofstream(applications / "org.example.Talk.desktop")
        << "[Desktop Entry]\nType=Application\nName=Talk\nName[ja]=トーク\nStartupWMClass=talk\n";
    std::ofstream(applications / "org.example.Hidden.desktop")
        << "[Desktop Entry]\nType=Application\nName=Hidden\nNoDisplay=true\n";
    // A day on disk, and a baseline to forget.
    fs::create_directories(historyFolder());
    std::ofstream(historyFolder() / "2026-12-01.json") << "{\"day\":\"2026-12-01\",\"minutes\":{},\"slouchEpisodes\":0}";
    // Without a stored baseline the button that forgets it, clicked on the posture pane, would
    // have nothing to do.
    environment->calibration().save(HeadAttitude{-4, 1, 0});

    presenter.show(SettingsTab::general);
    settle();
    ASSERT_TRUE(view());
    ASSERT_TRUE(test::spinUntil([&] { return view()->isActiveWindow() || view()->isVisible(); }));

    // General.
    QWidget* general = pane();
    // Index 2 is the dark appearance; the fresh process reads back "dark". Index 1 below is
    // likewise the angle status text.
    choose(find<NulvaDropdown>(general, "settings.general.appearancePicker"), 2);
    choose(find<NulvaDropdown>(general, "settings.general.statusText"), 1);
    QTest::mouseClick(find<NulvaSwitch>(general, "settings.data.weekly"), Qt::LeftButton);
    QTest::mouseClick(find<NulvaSwitch>(general, "settings.general.launchAtLogin"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(find<NulvaSwitch>(general, "settings.general.launchAtLogin")->isChecked());
    // Clearing asks first, and the answer buttons are looked up below the window, not the pane.
    // The first round cancels and the file must stay; the second confirms and it must go.
    clickButton(general, "settings.data.clear");
    clickButton(view(), "common.cancel");
    settle();
    EXPECT_TRUE(fs::exists(historyFolder() / "2026-12-01.json")) << "cancelled";
    clickButton(general, "settings.data.clear");
    clickButton(view(), "settings.data.clear.action");
    settle();
    EXPECT_FALSE(fs::exists(historyFolder() / "2026-12-01.json"));

    // A clear that fails, over a history that cannot delete one of its days.
    {
        // A folder of its own keeps the failing clear away from the history that the fresh process
        // inspects.
        const fs::path faultyFolder = platform::xdg::dataHome() / "Faulty";
        fs::create_directories(faultyFolder);
        std::ofstream(faultyFolder / "2026-11-30.json") << "{}";
        HistoryStore faulty(faultyFolder, std::nullopt, std::make_shared<test::UndeletableDay>("2026-11-30.json"));
        // The pane stands alone as a window over the same services with the history replaced. It
        // has to be shown, because clickButton refuses hidden buttons.
        GeneralPane failing(test::withHistory(windowServicesOf(*environment), faulty), shell);
        failing.show();
        clickButton(&failing, "settings.data.clear");
        clickButton(&failing, "settings.data.clear.action");
        settle();
        auto* failed = failing.findChild<QMessageBox*>("settings.data.clear.failed");
        ASSERT_TRUE(failed) << "the failure is told, not hidden";
        clickButton(failed, "common.ok");
        settle();
    }

    // Posture: a custom rule, the idle pause off, the baseline forgotten, then all put back.
    open(SettingsTab::posture);
    {
        auto* posture = qobject_cast<PosturePane*>(pane());
        ASSERT_TRUE(posture);
        clickButton(posture, "sensitivity.custom");
        settle();
        // Choosing the custom preset is what reveals the two sliders dragged next.
        ASSERT_TRUE(posture->customValues()->isVisible());
        SettingsSlider* threshold = find<SettingsSlider>(posture, "settings.posture.threshold");
        // Ends 40 pixels past the right edge, so the value must stop at the maximum, 35, wherever
        // the drag began. The hold slider below goes 40 pixels past the left edge to its minimum,
        // 3.
        drag(threshold, threshold->width() / 2, threshold->width() + 40);
        EXPECT_EQ(environment->settings().customThreshold.value(), 35);
        SettingsSlider* hold = find<SettingsSlider>(posture, "settings.posture.hold");
        drag(hold, hold->width() / 2, -40);
        EXPECT_EQ(environment->settings().customHold.value(), 3);
        QTest::mouseClick(find<NulvaSwitch>(posture, "settings.posture.pauseWhenIdle"), Qt::LeftButton);
        clickButton(posture, "settings.posture.relearn");
        settle();
        EXPECT_FALSE(posture->relearnButton()->isVisible()) << "nothing left to forget";
        // Undoes the custom rule and the idle switch, but not the forgotten baseline. The fresh
        // process therefore expects 15 and 15 with the balanced preset, not 35 and 3.
        clickButton(posture, "settings.posture.restore");
        settle();
        EXPECT_FALSE(posture->customValues()->isVisible());
        // With everything back at its defaults there is nothing more to restore, so the button
        // goes dead.
        EXPECT_FALSE(posture->restoreButton()->isEnabled());
    }

    // Nudges.
    open(SettingsTab::veil);
    QWidget* veil = pane();
    clickButton(veil, "settings.veil.speed.firm");
    QTest::mouseClick(find<NulvaSwitch>(veil, "settings.veil.enabled"), Qt::LeftButton);
    QTest::mouseClick(find<NulvaSwitch>(veil, "settings.sound.enabled"), Qt::LeftButton);
    choose(find<NulvaDropdown>(veil, "settings.sound.choice"), 1);
    // The fixture counts the sounds asked for; the Play button accounts for the first.
    clickButton(veil, "settings.sound.play");
    EXPECT_EQ(plays, 1);
    // The drag passes 95 on its way to 40, yet only the release may sound, so the count goes from
    // 1 to 2 and not higher.
    drag(find<SettingsSlider>(veil, "settings.sound.volume"), 150, 40);
    EXPECT_EQ(plays, 2) << "one preview per release";
    choose(find<NulvaDropdown>(veil, "settings.sound.repeat"), 1);
    QTest::mouseClick(find<NulvaSwitch>(veil, "settings.quiet.fullScreen"), Qt::LeftButton);
    auto* quiet = find<QuietSection>(veil, "settings.quiet");
    // The list of installed applications may not be ready at once; opening the chooser before Talk
    // is in it would leave no row to click.
    ASSERT_TRUE(test::spinUntil([] { return InstalledApplications::shared().index().value()->find("org.example.Talk"); }));
    clickButton(veil, "settings.quiet.add");
    settle();
    QuietAppChooser* chooser = quiet->chooser();
    ASSERT_TRUE(chooser);
    // A click on each name ticks its row.
    for (const char* id : {"org.example.Talk", "org.example.Meet"}) {
        // The row's rectangle is in viewport coordinates, so the click goes to the viewport and
        // not to the list; 20 pixels in from the right edge is still inside the row.
        const QRect row = chooser->list()->visualItemRect(chooser->item(id));
        QTest::mouseClick(chooser->list()->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 20, row.center().y()));
    }
    clickButton(chooser, "settings.quiet.add.prompt");
    settle();
    // Both were added and Meet is taken out again, so the stored list must be the defaults
    // followed by Talk.
    clickButton(veil, "settings.quiet.remove.org.example.Meet");
    settle();
    QTest::mouseClick(find<NulvaSwitch>(veil, "settings.quiet.calls"), Qt::LeftButton);

    // Neck breaks.
    open(SettingsTab::exercises);
    // Index 0 is the early level that the fresh process expects.
    choose(find<NulvaDropdown>(pane(), "settings.exercises.level"), 0);
    QTest::mouseClick(find<NulvaSwitch>(pane(), "settings.exercises.notify"), Qt::LeftButton);
    QTest::mouseClick(find<NulvaSwitch>(pane(), "settings.exercises.voice"), Qt::LeftButton);

    // Permissions: both allowed here.
    open(SettingsTab::permissions);
    EXPECT_TRUE(find<QWidget>(pane(), "permissions.motion.granted")->isVisible());

    // About: the check (stubbed, as the pane finds it: this build has no update feed) and a link.
    {
        // The stub is in place before the About pane opens and is gone at the end of this block.
        test::ScopedEnv stub("QVL_UPDATE_PROBE_STUB", std::string("current"));
        open(SettingsTab::about);
        clickButton(pane(), "about.checkForUpdates");
        platform::RecordingUrlOpener opener;
        // Swapped in so that the link is recorded and no browser opens. The previous opener is put
        // back before this local one is destroyed, or the shared pointer would dangle.
        platform::UrlOpener* previous = platform::UrlOpener::setShared(&opener);
        clickButton(pane(), "settings.about.link.privacy");
        platform::UrlOpener::setShared(previous);
        EXPECT_EQ(opener.opened.size(), 1u);
    }

    // The menu commands select their tabs; the shortcut works in the active window.
    view()->activateWindow();
    if (!test::spinUntil([&] { return QApplication::activeWindow() == view(); }, std::chrono::milliseconds(3000)))
        QApplication::setActiveWindow(view()); // no window manager on the display to hand focus over
    // The About tab is still open from the step before, so landing on General shows that the
    // shortcut did it.
    QTest::keyClick(view(), Qt::Key_Comma, Qt::ControlModifier);
    settle();
    EXPECT_EQ(view()->rootView()->currentTab(), SettingsTab::general);
    view()->findChild<QAction*>("menu.help")->trigger();
    settle();
    EXPECT_EQ(view()->rootView()->currentTab(), SettingsTab::about);
    // The help command has already selected About; going back to General first makes the next
    // command's effect visible.
    open(SettingsTab::general);
    view()->findChild<QAction*>("menu.about")->trigger();
    settle();
    EXPECT_EQ(view()->rootView()->currentTab(), SettingsTab::about);

    // Last, the language: the whole window is built again in it.
    open(SettingsTab::general);
    // Index 6 is Japanese, stored as "ja". As the window's contents are rebuilt, the checks below
    // fetch the view and its tab again.
    choose(find<NulvaDropdown>(pane(), "settings.general.languagePicker"), 6);
    settle();
    EXPECT_EQ(view()->windowTitle().toStdString(), platform::Bundle::main().localizedString("settings.window.title", "ja"));
    EXPECT_EQ(view()->rootView()->currentTab(), SettingsTab::general);
    // Escape must close the window and also make the presenter let go of it.
    QTest::keyClick(view(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(presenter.hasWindow());
    // Stopped before the child starts on the same folders. The destructor stops it again, so a
    // second stop has to be harmless.
    environment->history().stop();

    // A fresh process over the same folders.
    QProcess check;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Added to a copy of this process's environment, so this process never sees the marker itself.
    variables.insert(QString::fromLatin1(checkVariable), QStringLiteral("1"));
    check.setProcessEnvironment(variables);
    check.setProcessChannelMode(QProcess::ForwardedChannels);
    check.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SettingsStored.*")});
    // Waits up to the shared limit; a child that hangs fails the test here instead of blocking the
    // run.
    ASSERT_TRUE(check.waitForFinished(int(test::answerLimit.count())));
    EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(check.exitCode(), 0) << "the fresh process found a value other than the one set";
}

TEST(SettingsStored, AsTheWindowLeftThem)
{
    // Outside the child process nothing guarantees that the settings test ran first, so the values
    // are not compared.
    if (!std::getenv(checkVariable))
        GTEST_SKIP() << "run by the end-to-end test in a process of its own";
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    PostureSettings settings(defaults);
    // These four are what the restore button put back, not the custom values set before it.
    EXPECT_EQ(settings.sensitivity.value(), SensitivityPreset::balanced);
    EXPECT_EQ(settings.customThreshold.value(), 15);
    EXPECT_EQ(settings.customHold.value(), 15);
    EXPECT_TRUE(settings.pauseWhenIdle.value());
    EXPECT_EQ(settings.statusText.value(), StatusItemText::angle);
    EXPECT_FALSE(settings.veilEnabled.value());
    EXPECT_EQ(settings.veilSpeed.value(), VeilSpeed::firm);
    EXPECT_EQ(settings.breakLevel.value(), BreakLevel::early);
    EXPECT_FALSE(settings.breakNotifications.value());
    EXPECT_FALSE(settings.voiceGuidance.value());
    EXPECT_TRUE(settings.slouchSound.value());
    EXPECT_EQ(settings.slouchSoundChoice.value(), SlouchSoundChoice::nulvaTone);
    // A range and not an exact number, since the value depends on where the drag ended relative to
    // the slider's width.
    EXPECT_LT(settings.slouchSoundVolume.value(), 0.6);
    EXPECT_GE(settings.slouchSoundVolume.value(), 0.1);
    EXPECT_EQ(settings.slouchSoundRepeat.value(), SlouchSoundRepeat::everyMinute);
    EXPECT_FALSE(settings.weeklySummary.value());
    EXPECT_FALSE(settings.quietInCalls.value());
    EXPECT_TRUE(settings.quietInFullScreen.value());
    // The comparison covers order as well: an added application goes after the defaults, and a
    // leftover Meet would fail it.
    platform::StringList apps = PostureSettings::defaultQuietApps();
    apps.push_back("org.example.Talk");
    EXPECT_EQ(settings.quietApps.value(), apps);

    EXPECT_EQ(defaults.string("nulva.appearance"), "dark");
    EXPECT_EQ(defaults.string("nulva.uiLanguage"), "ja");
    // The login choice is checked twice, as the file on disk and as the service reports it.
    EXPECT_TRUE(fs::exists(platform::xdg::configHome() / "autostart" / "studio.quorvale.Nulva.desktop"));
    EXPECT_TRUE(LoginItemService().isEnabled().value());
    EXPECT_FALSE(CalibrationStore(defaults).baseline().value()) << "every baseline forgotten";
    std::error_code error;
    // With an error code, is_empty gives false for a missing folder instead of throwing, so the
    // second half accepts a folder that is not there at all.
    EXPECT_TRUE(fs::is_empty(historyFolder(), error) || !fs::exists(historyFolder())) << "the day files are gone";
}

} // namespace
} // namespace nulva
