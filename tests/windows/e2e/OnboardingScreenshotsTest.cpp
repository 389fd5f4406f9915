// Each onboarding step light and dark, and one in Japanese, saved in the build tree
// (onboarding-<step>-<look>.png) to be looked at, with a few pixels checked.
#include <gtest/gtest.h>

#include <cmath>

#include <QImage>

#include "OnboardingWindowFixture.h"
#include "app/views/QtAppearanceHost.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/qt/Pixels.h"
#include "tests/support/qt/SpinUntil.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/Theme.h"
#include "windows/views/OnboardingFlowView.h"
#include "windows/views/OnboardingStepIndicator.h"
#include "windows/views/OnboardingWindowView.h"

namespace nulva {
namespace {

// Adds the grab to the shared fixture, so a test can move the model to a step and photograph the
// window there in either look.
class OnboardingScreenshots : public test::OnboardingWindowFixture {
protected:
    // The window at its current step in a look; saved and returned.
    QImage shoot(bool dark, const QString& name)
    {
        // The window must be on screen: the pointer is used without a check, so callers assert
        // view() first.
        OnboardingWindowView* window = view();
        QtAppearanceHost::applyTo(window, dark ? AppearanceMode::dark : AppearanceMode::light);
        // The grab waits until the event loop has had time to apply the new look; an earlier one
        // could catch the previous colours.
        test::spinFor(std::chrono::milliseconds(300));
        QImage image = window->grab().toImage();
        image.save(QStringLiteral(NULVA_TEST_OUTPUT "/onboarding-%1.png").arg(name));
        return image;
    }
};

TEST_F(OnboardingScreenshots, EachStepLightAndDark)
{
    show();
    ASSERT_TRUE(view());
    const char* steps[] = {"welcome", "basics", "permissions", "calibrate", "preferences"};
    for (int step = 0; step < 5; ++step) {
        // Both looks are taken before the model advances, so the two images of a pair show the
        // same step.
        for (const bool dark : {false, true}) {
            const QString name = QString::fromLatin1(steps[step]) + (dark ? "-dark" : "-light");
            SCOPED_TRACE(name.toStdString());
            const QImage image = shoot(dark, name);
            // Dividing by the pixel ratio gives the logical size: a grab of 1200 by 976 at ratio 2
            // is still 600 by 488.
            ASSERT_EQ(image.size() / image.devicePixelRatio(), QSize(600, 488));
            const QColor background = Theme::color(ThemeColor::background, dark);
            const QColor surface = Theme::color(ThemeColor::surface, dark);
            // Four pixels in from the top left corner lies on the page; four up from the bottom
            // edge, below, lies on the footer.
            EXPECT_TRUE(test::nearColour(image.pixelColor(4, 4), background)) << "the page";
            EXPECT_TRUE(test::nearColour(image.pixelColor(4, image.height() - 4), surface)) << "the footer";
            // The rectangle runs from x 40 to 560, leaving 40 on either side of the 600 wide
            // window.
            EXPECT_TRUE(test::drawnIn(image, QRect(40, 20, 520, 360), background)) << "the step drew something";
            OnboardingFlowView* flow = view()->flow();
            // The grab covers the whole window, so the button's centre is mapped from its own
            // coordinates to the window's.
            const QPoint primary = flow->primaryButton()->mapTo(view(), flow->primaryButton()->rect().center());
            EXPECT_TRUE(test::nearColour(image.pixelColor(primary.x() - 20, primary.y()), Theme::color(ThemeColor::green, dark)))
                << "the primary button's fill";
            // The capsule is given in the indicator's coordinates; adding the indicator's origin
            // within the window places it in the image. The index is the loop's step, so a model
            // that did not advance fails here.
            const QRectF dot = flow->indicator()->capsule(step).translated(
                flow->indicator()->mapTo(view(), QPoint(0, 0)));
            EXPECT_TRUE(test::nearColour(image.pixelColor(dot.center().toPoint()), Theme::color(ThemeColor::accent, dark)))
                << "the current step's capsule";
        }
        controller->model().advance();
        test::spinFor(std::chrono::milliseconds(50));
    }
}

TEST_F(OnboardingScreenshots, JapaneseUsesTheCjkFallback)
{
    // Set before the window is made, so it is built in Japanese from the start and not translated
    // later.
    preferences.setLanguage("ja");
    show();
    ASSERT_TRUE(view());
    const QImage image = shoot(false, "welcome-ja");
    EXPECT_EQ(view()->windowTitle().toStdString(), platform::Bundle::main().localizedString("onboarding.window.title", "ja"));
    EXPECT_TRUE(test::drawnIn(image, QRect(100, 220, 400, 40), Theme::color(ThemeColor::background, false))) << "the title drawn";
    // Put back because the stored language would otherwise reach the tests that follow.
    preferences.setLanguage("system");
}

} // namespace
} // namespace nulva
