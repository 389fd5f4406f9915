/*
 * Checks what the status banner says, which controls it offers and when it hides, by bringing the
 * engine into each state through the rig and reading the banner's labels, button, progress bar and
 * pixels. Each test calls make() first, since rig, host and banner do not exist before it.
 * settle() carries pending changes into the widgets and the layout; where a test reads without it,
 * the banner has to follow at once.
 */
#include <string>

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "PopoverRig.h"
#include "app/views/popover/BannerProgressBar.h"
#include "app/views/popover/StatusBanner.h"
#include "platform/foundation/Bundle.h"
#include "posture/Calibrator.h"
#include "posture/MeetingMonitor.h"
#include "posture/MotionHub.h"
#include "posture/PauseController.h"
#include "posture/PostureEngine.h"
#include "tests/support/qt/Localized.h"
#include "tests/support/qt/Pixels.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/Theme.h"

namespace nulva {
namespace {

using test::L;

// The banner in a popover-wide host, as the home page holds it.
class StatusBannerTest : public ::testing::Test {
protected:
    // Not done in the constructor, because the sensor's permission must be known before the
    // environment is built. The host's 360 less a margin of 16 on either side leaves the banner
    // 328 wide.
    void make(int rawAuthorization = 3)
    {
        rig = std::make_unique<test::PopoverRig>(rawAuthorization);
        host = std::make_unique<QWidget>();
        host->setFixedWidth(360);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(16, 16, 16, 16);
        banner = new StatusBanner(rig->env(), [this] { ++settingsOpened; }, host.get());
        layout->addWidget(banner);
        // Takes up spare height, so the banner isn't stretched to fill the host.
        layout->addStretch(1);
        host->show();
    }

    void settle()
    {
        // Draining comes first because it can change the banner and so post a relayout; the host
        // is sized last, from the finished layout.
        rig->loop.drain();
        // Relayouts wait for the event loop.
        QCoreApplication::sendPostedEvents();
        host->adjustSize();
    }

    // Relies on the title being the first label among the banner's children and the body the
    // second; a label added ahead of them would shift both.
    QString title() const { return banner->findChildren<QLabel*>().at(0)->text(); }
    QString body() const { return banner->findChildren<QLabel*>().at(1)->text(); }
    QPushButton* button() const { return banner->findChild<QPushButton*>("popover.fix"); }
    BannerProgressBar* progress() const { return banner->findChild<BannerProgressBar*>("popover.learning.progress"); }
    // isVisibleTo() asks whether the button would show if the banner did, so a hidden banner or
    // host does not blur the answer. A button that was not found counts as not shown.
    bool showsButton() const { return button() && button()->isVisibleTo(banner); }
    bool showsProgress() const { return progress() && progress()->isVisibleTo(banner); }

    // A pixel of the right-hand padding: the banner's own fill.
    QColor fill() const
    {
        const QImage image = banner->grab().toImage();
        // The image is in device pixels, so the 6 is scaled: at a ratio of 2 the sample lies 12
        // pixels from the right edge.
        return image.pixelColor(image.width() - 6 * image.devicePixelRatio(), image.height() / 2);
    }

    void save(const char* name) const { banner->grab().save(QString(NULVA_TEST_OUTPUT "/") + name); }

    std::unique_ptr<test::PopoverRig> rig;
    // Declared after the rig, so the host and the banner in it are destroyed before the
    // environment they read.
    std::unique_ptr<QWidget> host;
    // Owned by host as its Qt parent.
    StatusBanner* banner = nullptr;
    int settingsOpened = 0;
};

TEST_F(StatusBannerTest, DeniedPermissionIsAWarningThatOpensThePermissionsSettings)
{
    make(2);
    rig->start();
    settle();
    ASSERT_EQ(rig->env().engine().state().value(), PostureState::needsPermission);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->objectName(), "popover.banner");
    EXPECT_EQ(title(), L("status.needsPermission"));
    EXPECT_EQ(body(), L("popover.needsPermission.body"));
    ASSERT_TRUE(showsButton());
    EXPECT_EQ(button()->text(), L("permissions.openSettings"));
    EXPECT_FALSE(showsProgress());
    EXPECT_FALSE(banner->isPulsing());

    EXPECT_TRUE(test::nearColour(fill(), Theme::color(ThemeColor::noticeBackground, false))) << fill().name().toStdString();
    save("banner-warning.png");
    // Set on the host alone; the banner has to take its appearance from the widget that holds it.
    host->setProperty(Theme::darkAppearanceProperty, true);
    EXPECT_TRUE(test::nearColour(fill(), Theme::color(ThemeColor::noticeBackground, true))) << fill().name().toStdString();
    save("banner-warning-dark.png");
    // The texts were drawn for the dark window too.
    const auto labels = banner->findChildren<QLabel*>();
    EXPECT_EQ(labels.at(0)->palette().color(QPalette::WindowText), Theme::color(ThemeColor::primaryText, true));
    EXPECT_EQ(labels.at(1)->palette().color(QPalette::WindowText), Theme::color(ThemeColor::secondaryText, true));

    button()->click();
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(StatusBannerTest, AccessRequestHidesTheButtonWhileItRuns)
{
    // With permission undecided the engine reports notConnected, not needsPermission, so the
    // banner offers to ask.
    make(0);
    rig->start();
    settle();
    ASSERT_EQ(rig->env().engine().state().value(), PostureState::notConnected);
    EXPECT_EQ(body(), L("popover.notConnected.ask"));
    ASSERT_TRUE(showsButton());
    EXPECT_EQ(button()->text(), L("permissions.action.allow"));

    button()->click();
    settle();
    ASSERT_TRUE(rig->env().hub().isRequestingAccess().value());
    EXPECT_TRUE(banner->isVisible());
    EXPECT_FALSE(showsButton());

    // The permission is granted and the clock moved on, but no sample has come: the state stays
    // notConnected and only the text changes, from asking to waiting.
    rig->setAuthorization(3);
    rig->loop.advance(31);
    settle();
    EXPECT_FALSE(rig->env().hub().isRequestingAccess().value());
    EXPECT_EQ(body(), L("popover.notConnected.body"));
    EXPECT_FALSE(showsButton());
}

TEST_F(StatusBannerTest, PulsesOnlyWhileHeadphonesAreAwaitedWithoutReduceMotion)
{
    make();
    rig->start();
    settle();
    ASSERT_EQ(rig->env().engine().state().value(), PostureState::notConnected);
    EXPECT_EQ(title(), L("banner.airpods.title"));
    EXPECT_FALSE(showsButton());
    EXPECT_TRUE(banner->isPulsing());

    // Read without settle() in between: the pulse must stop and start again as soon as the option
    // changes.
    AccessibilityOptions::shared().reduceMotion = true;
    EXPECT_FALSE(banner->isPulsing());
    AccessibilityOptions::shared().reduceMotion = false;
    EXPECT_TRUE(banner->isPulsing());

    // Samples with no saved baseline bring the engine to learning, and nothing is awaited any
    // more.
    rig->stream(2, 0);
    settle();
    ASSERT_EQ(rig->env().engine().state().value(), PostureState::learning);
    EXPECT_FALSE(banner->isPulsing());
}

TEST_F(StatusBannerTest, LearningShowsProgressAndGivesWayToACalibration)
{
    make();
    rig->start();
    rig->stream(2, 0);
    settle();
    ASSERT_EQ(rig->env().engine().state().value(), PostureState::learning);
    EXPECT_EQ(title(), L("status.learning"));
    ASSERT_TRUE(showsProgress());
    const double before = progress()->progress();
    // The bar must show the engine's own figure, not one it works out itself; checked again after
    // 10 more seconds, or 40 samples.
    EXPECT_DOUBLE_EQ(before, rig->env().engine().learning().progress().value());
    rig->stream(10, 0);
    settle();
    EXPECT_GT(progress()->progress(), before);
    EXPECT_DOUBLE_EQ(progress()->progress(), rig->env().engine().learning().progress().value());
    ASSERT_TRUE(showsButton());
    EXPECT_EQ(button()->text(), L("popover.calibrate"));
    EXPECT_TRUE(test::nearColour(fill(), Theme::color(ThemeColor::greenSoft, false))) << fill().name().toStdString();
    save("banner-learning.png");

    button()->click();
    settle();
    ASSERT_TRUE(rig->env().calibrator().status().value().isCapturing());
    EXPECT_TRUE(banner->isHidden());
    EXPECT_FALSE(banner->content());
    // The hidden banner takes no room.
    EXPECT_LT(host->sizeHint().height(), 40);

    // Cancelling saves no baseline, so the engine is still learning and the banner comes back with
    // its progress.
    rig->env().calibrator().cancel();
    settle();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(showsProgress());
}

TEST_F(StatusBannerTest, PauseIsGreenAndResumes)
{
    make();
    rig->startTracking();
    rig->env().pause().pause(PauseController::Duration::oneHour);
    settle();
    ASSERT_EQ(rig->env().engine().state().value(), PostureState::paused);
    ASSERT_TRUE(banner->content());
    // Compared with the banner's own content, as the title is not the plain status text, which the
    // next check rules out.
    EXPECT_EQ(title().toStdString(), banner->content()->title);
    EXPECT_NE(title(), L("status.paused"));
    EXPECT_EQ(body(), L("popover.paused.body"));
    EXPECT_FALSE(showsProgress());
    ASSERT_TRUE(showsButton());
    EXPECT_EQ(button()->text(), L("popover.resume"));
    EXPECT_TRUE(test::nearColour(fill(), Theme::color(ThemeColor::greenSoft, false))) << fill().name().toStdString();
    host->setProperty(Theme::darkAppearanceProperty, true);
    EXPECT_TRUE(test::nearColour(fill(), Theme::color(ThemeColor::greenSoft, true))) << fill().name().toStdString();
    save("banner-paused-dark.png");

    button()->click();
    settle();
    EXPECT_FALSE(rig->env().pause().isPaused());
    // Another message may stand here until fresh samples arrive; only the offer to resume must be
    // gone.
    EXPECT_FALSE(banner->content() && banner->content()->action == StatusBannerAction::resume);
    // The baseline from startTracking() still holds, so two seconds at pitch 0 are enough for
    // upright.
    rig->stream(2, 0);
    settle();
    ASSERT_EQ(rig->env().engine().state().value(), PostureState::upright);
    EXPECT_TRUE(banner->isHidden());
}

TEST_F(StatusBannerTest, MadeWithNothingToSayShowsNoEmptyCard)
{
    make();
    rig->startTracking();
    settle();
    ASSERT_EQ(rig->env().engine().state().value(), PostureState::upright);

    // The popover's pages are built afresh for each presentation, mostly while all is well.
    auto* late = new StatusBanner(rig->env(), {}, host.get());
    // A layout in a visible host shows a new child unless that child was hidden explicitly, so the
    // banner must have hidden itself by now.
    host->layout()->addWidget(late);
    settle();
    EXPECT_FALSE(late->content().has_value());
    EXPECT_TRUE(late->isHidden());
}

TEST_F(StatusBannerTest, QuietTimeInTrackingStatesOnly)
{
    make();
    rig->startTracking();
    settle();
    ASSERT_EQ(rig->env().engine().state().value(), PostureState::upright);
    EXPECT_TRUE(banner->isHidden());

    // 80 samples at 25 degrees down, long enough for the engine to call it slouching.
    rig->stream(20, -25);
    ASSERT_EQ(rig->env().engine().state().value(), PostureState::slouching);
    // The reason is set by hand, so no call has to be detected.
    rig->env().meeting().reason = MeetingMonitor::Reason::call("Zoom");
    settle();
    ASSERT_TRUE(banner->isVisible());
    EXPECT_TRUE(title().contains("Zoom"));
    EXPECT_EQ(body(), L("banner.quiet.body"));
    EXPECT_FALSE(showsButton());
    EXPECT_FALSE(showsProgress());
    EXPECT_TRUE(test::nearColour(fill(), Theme::color(ThemeColor::greenSoft, false)));
    save("banner-quiet.png");

    // Only the reason goes, the slouch stays: this shows that slouching by itself brings up no
    // banner.
    rig->env().meeting().reason = std::nullopt;
    settle();
    ASSERT_EQ(rig->env().engine().state().value(), PostureState::slouching);
    EXPECT_TRUE(banner->isHidden());
}

} // namespace
} // namespace nulva
