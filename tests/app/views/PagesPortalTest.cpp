// The popover's pages following the desktop through its settings portal, on a private bus
// where the fake portal owns org.freedesktop.portal.Desktop: a change of colour scheme
// repaints them with the dark values, high contrast gives the cards their strong borders.
#include <memory>

#include <gtest/gtest.h>

#include <QImage>
#include <QVBoxLayout>

#include "app/Appearance.h"
#include "app/views/DesktopDisplayOptions.h"
#include "app/views/PopoverController.h"
#include "app/views/QtAppearanceHost.h"
#include "nudges/PopoverRouter.h"
#include "platform/portal/qt/PortalSettings.h"
#include "tests/app/views/popover/PopoverRig.h"
#include "tests/platform/qt/FakePortal.h"
#include "tests/support/qt/Pixels.h"
#include "tests/support/qt/SpinUntil.h"
#include "pages/views/HomeView.h"
#include "pages/views/NeckLoadCard.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/style/AppearanceMode.h"
#include "ui/theme/NulvaCard.h"
#include "ui/theme/NulvaLocalizedRoot.h"
#include "ui/theme/Theme.h"

namespace nulva::test {
namespace {

// Works in three steps on one live window: light, then dark, then dark with high contrast. Each
// change arrives as a bus signal, so the test spins until the effect shows before it samples
// pixels.
TEST(PagesPortalTest, TheSchemeRepaintsAndHighContrastSwapsTheBorders)
{
    platform::test::PortalOnBus bus;
    ASSERT_TRUE(bus.registered);
    platform::PortalSettings settings;
    AccessibilityOptions& options = AccessibilityOptions::shared();
    followDesktopDisplayOptions(settings, options);
    EXPECT_FALSE(options.increasedContrast.value());
    // Keeps a pointer to settings, so it is declared after it and destroyed first.
    QtAppearanceHost host(&settings);
    AppearanceHost* previous = setAppearanceHost(&host);
    // Mode 0 follows the system, so the scheme announced later decides the look.
    applyAppearance(0);
    host.installObservers([](bool dark) { systemAppearanceChanged(dark); });

    PopoverRig rig;
    rig.startTracking();
    PopoverRouter router(rig.env().exercises());
    std::unique_ptr<QWidget> window(makePopoverController(router, rig.env()));
    window->show();
    auto* root = static_cast<NulvaLocalizedRoot*>(window.get());
    // Looked up afresh on each call, because high contrast builds the pages again and a kept
    // pointer would dangle. The inner result is dereferenced unchecked, so the waits test for a
    // NeckLoadCard first.
    const auto loadCard = [&] { return root->findChild<NeckLoadCard*>()->findChild<NulvaCard*>(); };
    ASSERT_TRUE(spinUntil([&] { return root->findChild<NeckLoadCard*>() && loadCard()->isVisible(); }));
    // The card's left edge, half-way down: its border, drawn inside it.
    const auto border = [&] {
        // Both samplers use widget coordinates as image pixels, which agree at a device pixel
        // ratio of 1.
        NulvaCard* card = loadCard();
        const QImage image = window->grab().toImage();
        return image.pixelColor(card->mapTo(window.get(), QPoint(0, card->height() / 2)));
    };
    const auto background = [&] { return window->grab().toImage().pixelColor(2, window->height() - 3); };
    EXPECT_TRUE(nearColour(background(), Theme::color(ThemeColor::background, false)));
    EXPECT_TRUE(nearColour(border(), Theme::color(ThemeColor::hairline, false)));

    bus.announce(1);
    ASSERT_TRUE(spinUntil([] { return systemAppearanceIsDark(); }));
    // The dark flag can flip before the window is repainted, so the colour gets a wait of its own.
    EXPECT_TRUE(spinUntil([&] { return nearColour(background(), Theme::color(ThemeColor::background, true)); }));
    EXPECT_TRUE(nearColour(border(), Theme::color(ThemeColor::hairline, true)));

    // Taken before the announcement, so that any higher value proves a rebuild.
    const int epoch = root->accessibilityEpoch();
    bus.announceHighContrast(true);
    ASSERT_TRUE(spinUntil([&] { return root->accessibilityEpoch() > epoch; })) << "the pages are built again";
    ASSERT_TRUE(options.increasedContrast.value());
    // The rebuilt card is a new widget and must be visible before it is grabbed.
    ASSERT_TRUE(spinUntil([&] { return root->findChild<NeckLoadCard*>() && loadCard()->isVisible(); }));
    EXPECT_TRUE(loadCard()->hasIncreasedContrast());
    EXPECT_TRUE(nearColour(border(), Theme::color(ThemeColor::borderStrong, true)));
    EXPECT_TRUE(nearColour(background(), Theme::color(ThemeColor::background, true))) << "colours stay";

    // The options and the dark flag are shared by the whole process, so they are turned back
    // through the portal while it is still being followed.
    bus.announceHighContrast(false);
    ASSERT_TRUE(spinUntil([&] { return !options.increasedContrast.value(); }));
    bus.announce(0);
    ASSERT_TRUE(spinUntil([] { return !systemAppearanceIsDark(); }));
    window.reset();
    // Emptied before reduceMotion is set by hand, so nothing can arrive through them afterwards.
    settings.onHighContrastChanged = nullptr;
    settings.onReduceMotionChanged = nullptr;
    options.reduceMotion = false;
    // The host is a local of this test, and the global pointer must not outlive it.
    setAppearanceHost(previous);
    setSystemAppearanceIsDark(false);
}

} // namespace
} // namespace nulva::test
