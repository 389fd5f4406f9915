/*
 * Covers the veil pane and its sound and quiet sections, from clicks on real controls to the
 * values stored. Most checks read the rig's defaults or the settings over them, so they see what
 * would be kept and not only what the widgets show. Installed applications come from three desktop
 * entries in a temporary folder, which lets the tests mix ids that are installed with ids that are
 * not. Two helpers serve the sections: one waits for a dimming to finish, the other plays a drag
 * on a slider.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "WindowsRig.h"
#include "nudges/views/VeilSpeedSection.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Executor.h"
#include "posture/PostureSettings.h"
#include "tests/support/qt/Localized.h"
#include "tests/support/qt/SpinUntil.h"
#include "ui/theme/NulvaDropdown.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/NulvaTertiaryButton.h"
#include "ui/theme/ThemedLabel.h"
#include "windows/InstalledApplications.h"
#include "windows/views/QuietSection.h"
#include "windows/views/SettingsSlider.h"
#include "windows/views/SoundSection.h"
#include "windows/views/VeilPane.h"

namespace nulva {
namespace {

using test::L;

// The group's opacity once its change is over (Reduce Motion is on: a millisecond).
double settledOpacity(const OffDimming* dimming, QWidget* group)
{
    // opacity() moves towards target(), so the group is read only once the two agree.
    test::spinUntil([&] { return dimming->opacity() == dimming->target(); });
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(group->graphicsEffect());
    // A group without an effect, or with a disabled one, is drawn in full, which counts as 1.0.
    return effect && effect->isEnabled() ? effect->opacity() : 1.0;
}

// Presses at the first x, moves through the others and releases at the last. The positions are in
// the slider's coordinates and may lie beyond its ends. xs must not be empty; a single value is a
// press and release on one spot.
void drag(SettingsSlider* slider, std::vector<int> xs)
{
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(xs.front(), y));
    for (std::size_t i = 1; i < xs.size(); ++i) {
        // A move has no button of its own, hence NoButton. The held left button goes in the
        // buttons state, by which a widget can tell a drag from a plain hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(xs[i], y), slider->mapToGlobal(QPointF(xs[i], y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(xs.back(), y));
}

// Gives each test the rig and its own set of installed applications. The applications are declared
// last because they use the worker and the folder, which must be there before them and go after
// them.
class VeilPaneTest : public ::testing::Test {
protected:
    VeilPaneTest()
    {
        // Zoom can be found by two ids: its file name, us.zoom.Zoom, and its window class, zoom.
        // The other two entries have only their file names.
        system.write("us.zoom.Zoom.desktop", "[Desktop Entry]\nType=Application\nName=Zoom\nStartupWMClass=zoom\n");
        system.write("org.gnome.Calls.desktop", "[Desktop Entry]\nType=Application\nName=Calls\nName[de]=Anrufe\n");
        system.write("com.slack.Slack.desktop", "[Desktop Entry]\nType=Application\nName=Slack\n");
    }

    PostureSettings& settings() { return rig.env().settings(); }

    test::WindowsRig rig;
    test::TempFolder system;
    platform::InlineExecutor worker;
    InstalledApplications applications{worker, [this] { return std::vector<std::filesystem::path>{system.path()}; }};
};

TEST_F(VeilPaneTest, TheVeilSwitchAndTheSectionsInOrder)
{
    VeilPane pane(rig.services(), applications);
    pane.show();
    rig.settle();
    EXPECT_EQ(pane.veilSwitch()->objectName(), "settings.veil.enabled");
    // The switch starts on, so the first click stores false and the second true.
    QTest::mouseClick(pane.veilSwitch(), Qt::LeftButton);
    EXPECT_EQ(rig.defaults.boolValue("nulva.veilEnabled"), false);
    QTest::mouseClick(pane.veilSwitch(), Qt::LeftButton);
    EXPECT_EQ(rig.defaults.boolValue("nulva.veilEnabled"), true);
    EXPECT_TRUE(pane.speedSection()->isVisible()) << "the speed stays either way";
    const QList<QWidget*> order = {pane.speedSection(), pane.soundSection(), pane.quietSection()};
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1]->y(), order[i]->y());
}

TEST_F(VeilPaneTest, SoundGroupIsDimmedWhileOffAndTheVolumePlaysOncePerRelease)
{
    SoundSection section(settings(), rig.env().sound());
    section.resize(640, section.sizeHint().height());
    section.show();
    rig.settle();
    EXPECT_FALSE(settings().slouchSound.value());
    // The sound starts off. Its group is then both faint and disabled, while the switch lies
    // outside the group, so the sound can still be turned on.
    EXPECT_DOUBLE_EQ(settledOpacity(section.dimming(), section.group()), 0.45);
    EXPECT_FALSE(section.group()->isEnabled());
    EXPECT_TRUE(section.enabledSwitch()->isEnabled());

    QTest::mouseClick(section.enabledSwitch(), Qt::LeftButton);
    EXPECT_TRUE(settings().slouchSound.value());
    EXPECT_DOUBLE_EQ(settledOpacity(section.dimming(), section.group()), 1.0);
    EXPECT_TRUE(section.group()->isEnabled());

    QTest::mouseClick(section.playButton(), Qt::LeftButton);
    EXPECT_EQ(rig.soundPlays, 1);

    SettingsSlider* volume = section.volumeSlider();
    EXPECT_EQ(volume->objectName(), "settings.sound.volume");
    EXPECT_EQ(volume->width(), 160);
    // The slider is 160 wide, so letting go at 150 lands near the right end, above 0.8. Three
    // moves on the way add no cue; the release adds the second, after the play button's first.
    drag(volume, {80, 100, 130, 150});
    EXPECT_EQ(rig.soundPlays, 2) << "one cue when let go, none while dragging";
    EXPECT_GT(settings().slouchSoundVolume.value(), 0.8);
    // The whole drag lies left of the slider, so the volume stops at its lowest value.
    drag(volume, {-40, -80});
    EXPECT_DOUBLE_EQ(settings().slouchSoundVolume.value(), 0.1) << "never below 0.1";
    // A press and release at 400, far beyond the right end, gives the highest value.
    drag(volume, {400});
    EXPECT_DOUBLE_EQ(settings().slouchSoundVolume.value(), 1.0);
    // Two cues so far and one for each of the last two releases make 4.
    EXPECT_EQ(rig.soundPlays, 4);

    // Triggers the second entry directly, without opening the menu.
    QAction* tone = section.choicePicker()->menu()->actions().at(1);
    EXPECT_EQ(tone->text(), L("soundChoice.nulvaTone"));
    tone->trigger();
    EXPECT_EQ(rig.defaults.string("nulva.slouchSoundChoice"), "nulvaTone");
    section.repeatPicker()->menu()->actions().at(1)->trigger();
    EXPECT_EQ(rig.defaults.string("nulva.slouchSoundRepeat"), "everyMinute");
}

TEST_F(VeilPaneTest, QuietListShowsInstalledAppsEditsAndDimsWithCalls)
{
    // FaceTime has no desktop entry here, zoom is met by its window class and Calls by its file
    // name. Three ids are stored and two are shown.
    settings().setQuietApps({"com.apple.FaceTime", "zoom", "org.gnome.Calls"});
    QuietSection section(settings(), applications);
    section.show();
    rig.settle();
    ASSERT_EQ(section.shownApps().size(), 2u) << "the application not installed stays hidden";
    EXPECT_EQ(section.shownApps()[0].name, "Zoom");
    EXPECT_EQ(section.addText()->text(), L("settings.quiet.add.detail"));
    // The button is named after the id as stored, zoom, and not after the desktop file.
    auto* remove = section.findChild<NulvaTertiaryButton*>("settings.quiet.remove.zoom");
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->accessibleName().toStdString(),
              platform::Bundle::main().localizedFormat("settings.quiet.remove.a11y %@", {std::string("Zoom")}));
    QTest::mouseClick(remove, Qt::LeftButton);
    rig.settle();
    EXPECT_EQ(rig.defaults.stringList("nulva.quietApps"),
              (platform::StringList{"com.apple.FaceTime", "org.gnome.Calls"}))
        << "stored at once, the one not installed kept";

    // Two added in the order chosen; one already there is not added again.
    QTest::mouseClick(section.addButton(), Qt::LeftButton);
    // Fetched again after each click on the add button, as the section supplies the chooser for
    // that opening.
    QuietAppChooser* chooser = section.chooser();
    ASSERT_TRUE(chooser);
    chooser->choose("com.slack.Slack");
    chooser->choose("org.gnome.Calls");
    // Zoom returns under its file name this time, since the id zoom was removed above. With Calls
    // skipped, the two stored ids become four, and all but FaceTime are shown.
    chooser->choose("us.zoom.Zoom");
    QTest::mouseClick(chooser->findChild<QPushButton*>("settings.quiet.add.prompt"), Qt::LeftButton);
    rig.settle();
    EXPECT_EQ(settings().quietApps.value(), (platform::StringList{"com.apple.FaceTime", "org.gnome.Calls",
                                                                   "com.slack.Slack", "us.zoom.Zoom"}));
    EXPECT_EQ(section.shownApps().size(), 3u);

    // One is chosen before cancelling, so the check shows that a pending choice is dropped.
    QTest::mouseClick(section.addButton(), Qt::LeftButton);
    section.chooser()->choose("com.slack.Slack");
    QTest::mouseClick(section.chooser()->findChild<QPushButton*>("common.cancel"), Qt::LeftButton);
    rig.settle();
    EXPECT_EQ(settings().quietApps.value().size(), 4u) << "cancelling changes nothing";

    QTest::mouseClick(section.callsSwitch(), Qt::LeftButton);
    EXPECT_FALSE(settings().quietInCalls.value());
    EXPECT_DOUBLE_EQ(settledOpacity(section.dimming(), section.appsBlock()), 0.45);
    EXPECT_FALSE(section.appsBlock()->isEnabled());
    EXPECT_TRUE(section.fullScreenSwitch()->isEnabled()) << "the full-screen row stays usable";
    QTest::mouseClick(section.fullScreenSwitch(), Qt::LeftButton);
    EXPECT_EQ(rig.defaults.boolValue("nulva.quietInFullScreen"), true);
}

TEST_F(VeilPaneTest, WithNothingShownTheAddRowSaysSo)
{
    // The stored list is not empty, but its only id is not installed, so the text goes by what is
    // shown.
    settings().setQuietApps({"com.apple.FaceTime"});
    QuietSection section(settings(), applications);
    section.show();
    rig.settle();
    EXPECT_TRUE(section.shownApps().empty());
    EXPECT_EQ(section.addText()->text(), L("settings.quiet.none"));
}

// Junk stored under the list is not a list: the section shows the built-in applications that are
// installed and leaves the stored value as it is.
TEST_F(VeilPaneTest, JunkInTheStoredListIsNeverRewrittenByOpening)
{
    rig.defaults.set("nulva.quietApps", 42);
    // New settings are read from the defaults after the junk is in place; the rig's own were made
    // before it.
    PostureSettings junk(rig.defaults);
    QuietSection section(junk, applications);
    section.show();
    rig.settle();
    EXPECT_EQ(rig.defaults.integer("nulva.quietApps"), 42);
    // The one installed Zoom answers to both built-in ids and is listed once for each, with no
    // merging by application.
    ASSERT_EQ(section.shownApps().size(), 2u) << "the built-in ids that name Zoom here";
    EXPECT_EQ(section.shownApps()[0].bundleID, "zoom");
    EXPECT_EQ(section.shownApps()[1].bundleID, "us.zoom.Zoom");
}

} // namespace
} // namespace nulva
