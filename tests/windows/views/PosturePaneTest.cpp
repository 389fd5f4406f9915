/*
 * Drives the posture settings pane with clicks, drags and scripted head samples, and checks both
 * what the pane shows and what reaches the settings and the calibration store. The fixture owns
 * the rig, and each test builds its own pane over the rig's services, so changes made through the
 * pane and changes made directly in the stores meet in the same objects. Samples travel from the
 * fake motion manager on a virtual clock, and a settle lets the pane catch up before it is read.
 * The tests that feed samples start the engine first and stop it at the end.
 */
#include "platform/motion/FakeHeadphoneMotionManager.h"

#include <gtest/gtest.h>

#include <numbers>

#include <QTest>

#include "WindowsRig.h"
#include "platform/foundation/Bundle.h"
#include "exercises/views/HeadStageView.h"
#include "posture/CalibrationStore.h"
#include "posture/Calibrator.h"
#include "posture/PostureEngine.h"
#include "posture/PostureSettings.h"
#include "tests/support/qt/Localized.h"
#include "pages/views/CalibrationFeedback.h"
#include "pages/views/TiltGauge.h"
#include "ui/theme/NulvaCard.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/NulvaTertiaryButton.h"
#include "ui/theme/SettingRow.h"
#include "ui/theme/ThemedLabel.h"
#include "windows/views/PosturePane.h"
#include "windows/views/SensitivityPicker.h"
#include "windows/views/SettingsSlider.h"

namespace nulva {
namespace {

using test::L;

// Presses in the middle and releases at x without a move in between, so the release position alone
// has to set the value. An x outside the slider is allowed and is how the tests reach the ends of
// a range.
void dragTo(SettingsSlider* slider, int x)
{
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x, y));
}

// The authorization is a constructor argument so that a derived fixture can run the same rig
// without motion access.
class PosturePaneTest : public ::testing::Test {
protected:
    explicit PosturePaneTest(int authorization = 3)
        : rig(authorization)
    {
    }

    // Samples every 0.25 s at pitch degrees (negative: head down).
    void stream(double seconds, double pitch)
    {
        // Steps of 0.25 add up exactly in binary, so the count is predictable: 0.5 s gives two
        // samples and 1 s gives four. As the clock moves first, each sample carries the time at
        // which it is sent.
        for (double t = 0; t < seconds; t += 0.25) {
            rig.loop.advance(0.25);
            rig.motion->emitMotion(platform::DeviceMotion{pitch * std::numbers::pi / 180, 0, 0, rig.loop.uptime()});
        }
        rig.settle();
    }

    PostureSettings& settings() { return rig.env().settings(); }

    test::WindowsRig rig;
};

TEST_F(PosturePaneTest, TheCustomValuesComeWithTheCustomPresetAndKeepWholeSteps)
{
    PosturePane pane(rig.services());
    pane.resize(700, 900);
    pane.show();
    rig.settle();
    EXPECT_FALSE(pane.customValues()->isVisible());
    QTest::mouseClick(pane.picker()->card(SensitivityPreset::custom), Qt::LeftButton);
    rig.settle();
    EXPECT_TRUE(pane.customValues()->isVisible());
    // The stored value, 15, is shown before any drag.
    EXPECT_EQ(pane.thresholdRow()->slider()->value(), 15) << "the stored custom values";

    SettingsSlider* threshold = pane.thresholdRow()->slider();
    // Fifty pixels beyond the left end must stop at the minimum, 6, and the same distance beyond
    // the right end at the maximum, 35. The hold slider below is held to 3 and 120 in the same
    // way.
    dragTo(threshold, -50);
    EXPECT_EQ(settings().customThreshold.value(), 6);
    dragTo(threshold, threshold->width() + 50);
    EXPECT_EQ(settings().customThreshold.value(), 35);
    EXPECT_EQ(pane.thresholdRow()->readout()->text().toStdString(),
              platform::Bundle::main().localizedFormat("unit.degrees %lld", {std::int64_t(35)}));
    SettingsSlider* hold = pane.holdRow()->slider();
    dragTo(hold, -50);
    EXPECT_EQ(settings().customHold.value(), 3);
    dragTo(hold, hold->width() + 50);
    EXPECT_EQ(settings().customHold.value(), 120);

    // Leaving custom hides the sliders again, and the rule line then quotes the preset's own pair,
    // 20 and 30, not the 35 and 120 just dragged.
    QTest::mouseClick(pane.picker()->card(SensitivityPreset::gentle), Qt::LeftButton);
    rig.settle();
    EXPECT_FALSE(pane.customValues()->isVisible());
    EXPECT_EQ(pane.preview()->ruleLine()->text().toStdString(),
              platform::Bundle::main().localizedFormat("sensitivity.detail %lld %lld", {std::int64_t(20), std::int64_t(30)}));
}

TEST_F(PosturePaneTest, RestoreIsOffAtTheDefaultsWhateverTheCustomValues)
{
    // Changed while the balanced preset is in force. The stored custom value differs from its
    // default, yet that alone must not enable the restore button.
    settings().setCustomThreshold(30);
    PosturePane pane(rig.services());
    pane.show();
    rig.settle();
    EXPECT_FALSE(pane.restoreButton()->isEnabled()) << "balanced and pausing: at the defaults";
    QTest::mouseClick(pane.pauseWhenIdleSwitch(), Qt::LeftButton);
    EXPECT_TRUE(pane.restoreButton()->isEnabled());
    QTest::mouseClick(pane.restoreButton(), Qt::LeftButton);
    rig.settle();
    EXPECT_TRUE(settings().pauseWhenIdle.value());
    // Restoring does reset the custom threshold, from 30 to 15, even though it did not count when
    // deciding whether the button is enabled.
    EXPECT_EQ(settings().customThreshold.value(), 15);
    EXPECT_FALSE(pane.restoreButton()->isEnabled());
}

TEST_F(PosturePaneTest, TheBaselineRowFollowsTheStoreAndTheCalibrator)
{
    PosturePane pane(rig.services());
    pane.show();
    rig.settle();
    EXPECT_EQ(pane.calibrationRow()->detailLabel()->text(), L("settings.posture.calibration.none"));
    EXPECT_FALSE(pane.relearnButton()->isVisible());
    EXPECT_TRUE(pane.calibrateButton()->isEnabled());
    EXPECT_FALSE(pane.feedback()->isVisible());

    // A learned baseline and a saved one are told apart by the row: the first reads as learned,
    // the second gets the text of an explicit calibration.
    rig.env().calibration().learn(-3, 0);
    rig.settle();
    EXPECT_EQ(pane.calibrationRow()->detailLabel()->text(), L("settings.posture.calibration.learned"));
    rig.env().calibration().save(HeadAttitude{-3, 0, 0});
    rig.settle();
    EXPECT_TRUE(pane.calibrationRow()->detailLabel()->text().startsWith(
        QString::fromStdString(platform::Bundle::main().localizedFormat("settings.posture.calibration.at %@", {std::string()}))));
    EXPECT_TRUE(pane.relearnButton()->isVisible());

    // A capture disables both buttons and shows its progress under the row.
    rig.env().engine().start();
    QTest::mouseClick(pane.calibrateButton(), Qt::LeftButton);
    // Two samples are enough to see the capture under way but not to complete it. There is no
    // countdown here, unlike in the onboarding step.
    stream(0.5, 0);
    ASSERT_TRUE(rig.env().calibrator().status().value().isCapturing());
    EXPECT_FALSE(pane.calibrateButton()->isEnabled());
    EXPECT_FALSE(pane.relearnButton()->isEnabled());
    EXPECT_TRUE(pane.feedback()->isVisible());
    // The feedback has just appeared and changed the height the pane wants, so the pane is resized
    // before the picture is taken.
    pane.resize(700, pane.sizeHint().height());
    // To look at: the feedback under the calibration row.
    pane.grab().save(QStringLiteral(NULVA_TEST_OUTPUT "/posture-capturing.png"));
    // The relearn button is disabled during a capture, so the capture has to end before the click
    // below can work.
    rig.env().calibrator().cancel();
    rig.settle();

    QTest::mouseClick(pane.relearnButton(), Qt::LeftButton);
    rig.settle();
    EXPECT_FALSE(rig.env().calibration().baseline().value()) << "every baseline forgotten";
    EXPECT_FALSE(pane.relearnButton()->isVisible());
    rig.env().engine().stop();
}

TEST_F(PosturePaneTest, ThePreviewShowsTheLiveHeadOrHowToStart)
{
    PosturePane pane(rig.services());
    pane.show();
    rig.settle();
    PosturePreview* preview = pane.preview();
    EXPECT_EQ(preview->objectName(), "settings.posture.preview");
    EXPECT_EQ(preview->head()->size(), QSize(150, 120));
    // The look and the stage are checked separately: the first is what the preview decided, the
    // second what the head was given to draw.
    EXPECT_TRUE(preview->look().isFaded) << "no headphones yet";
    EXPECT_EQ(preview->head()->stage().tint, HeadTint::idle);
    EXPECT_TRUE(preview->head()->stage().isFaded);
    EXPECT_TRUE(preview->hint()->isVisible());
    EXPECT_FALSE(preview->gauge()->isVisible());

    rig.env().engine().start();
    // Level samples come first, then a baseline of zero, then samples at -8 degrees. Against that
    // baseline they are a drop of 8, enough to pass the -5 bound below.
    stream(1, 0);
    rig.env().calibration().save(HeadAttitude{0, 0, 0});
    stream(1, -8);
    ASSERT_TRUE(isTracking(rig.env().engine().state().value()));
    EXPECT_FALSE(preview->look().isFaded);
    EXPECT_TRUE(preview->gauge()->isVisible());
    EXPECT_FALSE(preview->hint()->isVisible());
    EXPECT_LT(preview->head()->stage().pose.pitch, -5) << "the head dropped with the user's";
    pane.resize(700, pane.sizeHint().height());
    // To look at: the gauge beside the head (which draws only on real frames, not here).
    pane.grab().save(QStringLiteral(NULVA_TEST_OUTPUT "/posture-tracking.png"));
    EXPECT_FALSE(preview->head()->stage().isFaded);
    rig.env().engine().stop();
}

// Passes 0 as the authorization, in place of the default 3 used by the tests above.
class PosturePaneWithoutAccessTest : public PosturePaneTest {
protected:
    PosturePaneWithoutAccessTest()
        : PosturePaneTest(0)
    {
    }
};

TEST_F(PosturePaneWithoutAccessTest, CalibratingNeedsMotionAccess)
{
    PosturePane pane(rig.services());
    pane.show();
    rig.settle();
    // Checked on a freshly opened pane. With the default authorization the same button starts out
    // enabled, so the difference comes from the access alone.
    EXPECT_FALSE(pane.calibrateButton()->isEnabled());
}

} // namespace
} // namespace nulva
