/*
 * Tests the general pane, its startup section and the exercises pane by clicking their controls
 * and reading where each choice lands. Display and login choices go to the rig's shell, whose
 * journal records the calls in order; status text, weekly summary, break level and the exercise
 * switches go to the rig's defaults. Clearing the history goes through message boxes found by
 * object name, then to files on disk. One test without the rig reads the weekly summary's line
 * from the resources in six languages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "WindowsBackends.h"
#include "WindowsRig.h"
#include "platform/appkit/FakeAppPort.h"
#include "platform/foundation/Bundle.h"
#include "posture/HistoryStore.h"
#include "posture/PostureSettings.h"
#include "tests/support/qt/Localized.h"
#include "ui/theme/NulvaDropdown.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/SettingRow.h"
#include "ui/theme/ThemedLabel.h"
#include "windows/views/ExercisesPane.h"
#include "windows/views/GeneralPane.h"
#include "windows/views/GeneralSections.h"

namespace nulva {
namespace {

using test::L;

// Chooses the option of title in the dropdown's menu, as a click on it does.
void choose(NulvaDropdown* dropdown, const QString& title)
{
    // Triggering the action runs what the menu would run, without opening it. Titles must match
    // exactly, and an unknown one is reported as a failure but lets the test go on.
    for (QAction* action : dropdown->menu()->actions()) {
        if (action->text() == title) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no option " << title.toStdString();
}

std::vector<QString> titlesOf(NulvaDropdown* dropdown)
{
    std::vector<QString> titles;
    for (const NulvaDropdown::Option& option : dropdown->options())
        titles.push_back(option.title);
    return titles;
}

class GeneralPaneTest : public ::testing::Test {
protected:
    GeneralPaneTest() { previous = platform::AppPort::setShared(&app); }
    ~GeneralPaneTest() override { platform::AppPort::setShared(previous); }

    // findChild also returns hidden boxes, so an empty answer means the box has left the window's
    // tree and is not just closed.
    QMessageBox* box(QWidget* over, const char* name) { return over->window()->findChild<QMessageBox*>(name); }
    void click(QMessageBox* message, const char* button)
    {
        // A failed assertion in a helper leaves only the helper; the calling test goes on after
        // it.
        ASSERT_TRUE(message);
        auto* target = message->findChild<QPushButton*>(button);
        ASSERT_TRUE(target) << button;
        QTest::mouseClick(target, Qt::LeftButton);
        rig.settle();
    }

    platform::FakeAppPort app;
    platform::AppPort* previous = nullptr;
    test::WindowsRig rig;
};

TEST_F(GeneralPaneTest, DisplayChoicesGoToTheShellAndUnknownValuesShowAnEmptyFace)
{
    // Neither value is among the options, so there is no title to put on the face; they are set
    // before the pane is built so that it opens with them.
    rig.shell.appearanceValue = "purple";
    rig.shell.languageValue = "pt";
    GeneralPane pane(rig.services(), rig.shell);
    pane.show();
    rig.settle();
    GeneralDisplaySection* display = pane.displaySection();
    EXPECT_EQ(display->appearancePicker()->objectName(), "settings.general.appearancePicker");
    EXPECT_EQ(display->languagePicker()->objectName(), "settings.general.languagePicker");
    EXPECT_EQ(display->appearancePicker()->faceTitle(), "");
    EXPECT_EQ(display->languagePicker()->faceTitle(), "");
    EXPECT_EQ(titlesOf(display->languagePicker()),
              (std::vector<QString>{L("settings.language.system"), "English", "Türkçe", "Deutsch", "Español", "Français",
                                    "日本語"}));
    EXPECT_EQ(rig.shell.journal, std::vector<std::string>{"refreshLoginItem"}) << "opening stores nothing";

    choose(display->appearancePicker(), L("settings.appearance.dark"));
    EXPECT_EQ(display->appearancePicker()->faceTitle(), L("settings.appearance.dark"));
    choose(display->languagePicker(), "Deutsch");
    // The shell still holds the old value here: the language is passed on only when events run, in
    // settle().
    EXPECT_EQ(rig.shell.languageValue.value(), "pt") << "stored once the menu is done";
    rig.settle();
    EXPECT_EQ(rig.shell.journal,
              (std::vector<std::string>{"refreshLoginItem", "setAppearance dark", "setLanguage de"}));
}

TEST_F(GeneralPaneTest, StartupSettlesOnWhatTheSystemSaysAndShowsItsMessage)
{
    // With no binding given, the section edits the shell's login item itself.
    GeneralStartupSection section(QStringLiteral("settings.general"), std::nullopt, rig.shell);
    section.show();
    rig.settle();
    EXPECT_EQ(rig.shell.journal, std::vector<std::string>{"refreshLoginItem"}) << "read when shown";
    NulvaSwitch* toggle = section.launchAtLogin();
    EXPECT_EQ(toggle->objectName(), "settings.general.launchAtLogin");

    // The click asks for on, the shell settles on false, and the switch has to fall back to off
    // with the message shown.
    rig.shell.loginItemSettlesOn = false;
    rig.shell.message = std::optional<std::string>("Could not change opening at login: disk full");
    QTest::mouseClick(toggle, Qt::LeftButton);
    rig.settle();
    EXPECT_FALSE(toggle->isChecked()) << "the switch shows what the system holds";
    ASSERT_TRUE(section.row()->detailLabel());
    EXPECT_TRUE(section.row()->detailLabel()->isVisible());
    EXPECT_EQ(section.row()->detailLabel()->text(), "Could not change opening at login: disk full");

    // With nothing forced, the shell keeps what the click asks for, so the same click now ends in
    // on.
    rig.shell.loginItemSettlesOn.reset();
    rig.shell.message = std::nullopt;
    QTest::mouseClick(toggle, Qt::LeftButton);
    rig.settle();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(section.row()->detailLabel()->isVisible());
    EXPECT_FALSE(section.openLoginItems()->isVisible()) << "no approval on Linux";

    // A system that wants approval (not Linux's): the button and its page.
    rig.shell.needsApproval = true;
    // No click this time: the section follows the shell's value once events run.
    rig.settle();
    EXPECT_TRUE(section.openLoginItems()->isVisible());
    EXPECT_EQ(section.openLoginItems()->objectName(), "settings.general.openLoginItems");
    QTest::mouseClick(section.openLoginItems(), Qt::LeftButton);
    // Coming back to the application is what triggers the new reading, so the journal ends with
    // openLoginItemSettings and then refreshLoginItem.
    app.becomeActive();
    rig.settle();
    EXPECT_EQ(rig.shell.journal.back(), "refreshLoginItem") << "read again on returning to the application";
    EXPECT_EQ(rig.shell.journal[rig.shell.journal.size() - 2], "openLoginItemSettings");
}

TEST_F(GeneralPaneTest, AnOutsideBindingIsAllTheSwitchEdits)
{
    platform::Published<bool> pending{false};
    // Both would show in a section tied to the shell, so their absence below proves that the
    // outside binding keeps the shell's state out.
    rig.shell.message = std::optional<std::string>("stale message");
    rig.shell.needsApproval = true;
    GeneralStartupSection section(QStringLiteral("onboarding.basics"),
                                  PendingSwitch{pending, [&pending](bool on) { pending = on; }}, rig.shell);
    section.show();
    rig.settle();
    EXPECT_EQ(section.launchAtLogin()->objectName(), "onboarding.basics.launchAtLogin");
    QTest::mouseClick(section.launchAtLogin(), Qt::LeftButton);
    EXPECT_TRUE(pending.value());
    // Even the refresh on showing is absent, which a section without a binding does first.
    EXPECT_TRUE(rig.shell.journal.empty()) << "the login item is left alone";
    EXPECT_FALSE(section.openLoginItems()->isVisible());
    // The label may not have been made at all, so either a missing or a hidden one passes.
    EXPECT_TRUE(!section.row()->detailLabel() || !section.row()->detailLabel()->isVisible());
}

TEST_F(GeneralPaneTest, StatusTextAndWeeklySummaryPersist)
{
    GeneralPane pane(rig.services(), rig.shell);
    pane.show();
    EXPECT_EQ(titlesOf(pane.statusTextPicker()), (std::vector<QString>{L("statusText.none"), L("statusText.angle"),
                                                                       L("statusText.score")}));
    choose(pane.statusTextPicker(), L("statusText.score"));
    // Read with no settle() in between: unlike the language, this choice is stored before the
    // trigger returns.
    EXPECT_EQ(rig.defaults.string("nulva.statusText"), "score");
    QTest::mouseClick(pane.weeklySwitch(), Qt::LeftButton);
    // One click stores false, so the switch was on before it.
    EXPECT_EQ(rig.defaults.boolValue("nulva.weeklySummary"), false);
    EXPECT_FALSE(pane.weeklySwitch()->isChecked());
}

// The summary comes on the first day of the region's week, which is no fixed weekday: its line
// names none, in any language.
TEST(WeeklySummaryLineTest, NamesNoWeekdayInAnyLanguage)
{
    platform::Bundle bundle(platform::Bundle::main().resourceDir());
    for (const char* code : {"en", "de", "es", "fr", "ja", "tr"}) {
        const QString line = QString::fromStdString(bundle.localizedString("settings.data.weekly.detail", code));
        // An empty line names no weekday either and would pass the loop below, so it is ruled out
        // first.
        ASSERT_FALSE(line.isEmpty()) << code;
        const QLocale locale(QString::fromLatin1(code));
        // QLocale counts days from 1 for Monday to 7 for Sunday; for German, day 1 gives Montag.
        // Case is ignored because French writes lundi small, but a sentence may begin with Lundi.
        for (int day = 1; day <= 7; ++day) {
            const QString name = locale.dayName(day, QLocale::LongFormat);
            EXPECT_FALSE(line.contains(name, Qt::CaseInsensitive)) << code << ": " << name.toStdString();
        }
    }
}

TEST_F(GeneralPaneTest, ClearingAsksFirstAndCancelTouchesNothing)
{
    HistoryStore& history = rig.env().history();
    history.start();
    const std::filesystem::path day = history.directory() / "2026-12-01.json";
    // A file stream does not make missing folders, so the folder comes first or no file would be
    // written.
    std::filesystem::create_directories(history.directory());
    { std::ofstream(day) << "{}"; }
    GeneralPane pane(rig.services(), rig.shell);
    pane.show();

    QTest::mouseClick(pane.clearButton(), Qt::LeftButton);
    QMessageBox* confirm = box(&pane, "settings.data.clear.confirm");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), L("settings.data.clear.confirm"));
    EXPECT_EQ(confirm->informativeText(), L("settings.data.clear.message"));
    // After cancel the file must still be there and the box gone, so that the next click opens a
    // fresh one.
    click(confirm, "common.cancel");
    EXPECT_TRUE(std::filesystem::exists(day));
    EXPECT_FALSE(box(&pane, "settings.data.clear.confirm"));

    QTest::mouseClick(pane.clearButton(), Qt::LeftButton);
    click(box(&pane, "settings.data.clear.confirm"), "settings.data.clear.action");
    EXPECT_FALSE(std::filesystem::exists(day));
    EXPECT_FALSE(box(&pane, "settings.data.clear.failed")) << "a clear that worked says nothing";
    history.stop();
}

// The history reports a file it could not delete: the pane says so instead of seeming done.
TEST_F(GeneralPaneTest, AClearThatLeavesFilesBehindSaysSo)
{
    const std::filesystem::path folder = rig.dir.path() / "Faulty";
    std::filesystem::create_directories(folder);
    { std::ofstream(folder / "2026-12-01.json") << "{}"; }
    { std::ofstream(folder / "2026-12-02.json") << "{}"; }
    // This store cannot delete the first of the two days, so one clear meets both a failure and a
    // success: 2026-12-01.json stays and 2026-12-02.json goes.
    HistoryStore faulty(folder, platform::Calendar::withTimeZone("UTC"),
                        std::make_shared<test::UndeletableDay>("2026-12-01.json"));
    // The pane gets the faulty store in place of the rig's history, so the click clears this
    // folder.
    GeneralPane pane(test::withHistory(rig.services(), faulty), rig.shell);
    pane.show();
    QTest::mouseClick(pane.clearButton(), Qt::LeftButton);
    click(box(&pane, "settings.data.clear.confirm"), "settings.data.clear.action");
    QMessageBox* failed = box(&pane, "settings.data.clear.failed");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text(), L("settings.data.clear.failed"));
    EXPECT_TRUE(std::filesystem::exists(folder / "2026-12-01.json"));
    EXPECT_FALSE(std::filesystem::exists(folder / "2026-12-02.json")) << "the rest went";
    click(failed, "common.ok");
    EXPECT_FALSE(box(&pane, "settings.data.clear.failed"));
}

TEST_F(GeneralPaneTest, ExercisesPaneLevelsInOrderAndItsSwitches)
{
    ExercisesPane pane(rig.services());
    pane.show();
    EXPECT_EQ(pane.levelPicker()->objectName(), "settings.exercises.level");
    EXPECT_EQ(titlesOf(pane.levelPicker()),
              (std::vector<QString>{L("breakLevel.early"), L("breakLevel.normal"), L("breakLevel.late")}));
    choose(pane.levelPicker(), L("breakLevel.late"));
    EXPECT_EQ(rig.defaults.string("nulva.breakLevel"), "late");
    EXPECT_EQ(titlesOf(pane.levelPicker())[0], L("breakLevel.early")) << "the order stays whatever the level";
    QTest::mouseClick(pane.notifySwitch(), Qt::LeftButton);
    QTest::mouseClick(pane.voiceSwitch(), Qt::LeftButton);
    // Each switch was clicked once and stores false, so both were on before.
    EXPECT_EQ(rig.defaults.boolValue("nulva.breakNotifications"), false);
    EXPECT_EQ(rig.defaults.boolValue("nulva.voiceGuidance"), false);
    EXPECT_EQ(pane.notifySwitch()->objectName(), "settings.exercises.notify");
    EXPECT_EQ(pane.voiceSwitch()->objectName(), "settings.exercises.voice");
}

} // namespace
} // namespace nulva
